#pragma once
// Signed model bundles on the loopback service fake: the archive under a
// file route, its manifest under the bundle route, and the download that
// reaches the fake's plain http where the manifest names https.

#include "AudioCommon/ConversionManifest.h"
#include "ModelBundleFixtures.h"

#include "Orvo/ModelBundleInstaller.h"
#include "OrvoBackend/API/ModelBundleManifest.h"
#include "OrvoBackend/Testing/FakeOrvoService.h"
#include "OrvoCapture/SpeechModels.h"

#include "Http/Client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvo::bundlefixtures {

// The five files of an installed translation model.
inline const char* const translationModelFiles[] = {
    "base/config.json", "base/vocab.json", "base/sentencepiece.bpe.model",
    "base/special_tokens_map.json", "m2m100_model_fp16.safetensors"};

// The speech models a recording needs, each file's bytes marked with `tag`.
// A converted model's manifest names the files beside it at their sizes.
inline std::vector<ZipEntry> speechFiles(const std::string& tag) {
    std::vector<ZipEntry> files;
    for (const auto& model : OrvoCapture::SpeechModels::capture(
             OrvoUI::Model::SpeakerEngine::unified, OrvoCapture::DiarizerMode::hybrid)) {
        AudioCommon::ConversionManifest manifest;
        if (model.source) {
            manifest.sourceRepository = model.source->repository;
            manifest.converterVersion = AudioCommon::converterVersion(model.source->kind);
            manifest.bits = model.source->bits;
        }
        for (const auto& file : model.files) {
            if (file == AudioCommon::ConversionManifest::fileName) continue;
            std::string bytes = tag + ":" + model.id + "/" + file;
            manifest.files.push_back({file, static_cast<std::int64_t>(bytes.size())});
            files.push_back({"models/" + model.id + "/" + file, std::move(bytes)});
        }
        if (model.source)
            files.push_back({"models/" + model.id + "/" +
                                 std::string(AudioCommon::ConversionManifest::fileName),
                             AudioCommon::encode(manifest)});
    }
    return files;
}

// Serves the archive of the entries and a manifest that lists it, signed
// by `key`; `scratch` is a file the zip is made in.
inline OrvoBackend::API::ModelBundleManifest publishBundle(
    OrvoBackend::Testing::FakeOrvoService& service, const SigningKey& key,
    const std::filesystem::path& scratch, std::string_view bundleID,
    const std::vector<ZipEntry>& entries, std::optional<std::string> etag = "\"v1\"",
    const std::function<void(OrvoBackend::API::ModelBundleManifest&)>& change = {},
    std::string version = "1") {
    const std::string bytes = zipBytes(scratch, entries);
    std::filesystem::remove(scratch);
    const std::string route = "files/" + std::string(bundleID) + "-" + version + ".zip";
    service.setFile(route, OrvoBackend::Testing::FakeAnswer::json(200, bytes));
    OrvoBackend::API::ModelBundleManifest manifest;
    manifest.bundleID = std::string(bundleID);
    manifest.version = version;
    manifest.minimumAppBuild = 50;
    manifest.sizeBytes = static_cast<std::int64_t>(bytes.size());
    manifest.sha256 = sha256Hex(bytes);
    manifest.signature = key.signatureBase64(bytes);
    manifest.downloadURL =
        "https://127.0.0.1:" + std::to_string(service.port()) + "/" + route + "?sig=secret";
    manifest.expiresAt = 1741064767;
    if (change) change(manifest);
    service.setModelBundle(std::string(bundleID), std::string(ModelBundleInstaller::platformName),
                           manifest, std::move(etag));
    return manifest;
}

// The manifest names https addresses only; the fake serves plain http on
// loopback. The archive goes out without the user's token.
inline ModelBundleInstaller::Downloader loopbackDownloader() {
    return [](platform::http::Request request, const platform::http::StreamHandler& handler,
              std::stop_token stop) {
        EXPECT_EQ(request.url.rfind("https://127.0.0.1:", 0), 0u);
        EXPECT_FALSE(request.bearerToken);
        request.url.replace(0, 5, "http");
        return platform::http::Client().send(request, handler, std::move(stop));
    };
}

}  // namespace Orvo::bundlefixtures
