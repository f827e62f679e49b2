// Converts the publisher's voice activity checkpoint with our converter and
// scores a clip on our network, for the reference comparison in
// tests/reference: silero-reference-run <weights file> <work folder>
// <clip of 16 kHz float32 samples>, one probability per 512-sample chunk
// on standard output.

#include "ZadidiRIR/SileroCheckpointConverter.h"
#include "ZadidiRIR/SileroVADModel.h"
#include "ZadidiRIR/SileroVADNetwork.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <vector>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 4) {
        std::fprintf(stderr, "usage: silero-reference-run WEIGHTS WORK CLIP\n");
        return 2;
    }
    try {
        const fs::path weights = argv[1];
        const fs::path work = argv[2];
        AudioCommon::CheckpointConversion request;
        request.kind = AudioCommon::CheckpointKind::voiceActivity;
        request.source = weights.parent_path();
        request.files = {{weights.filename().string(), std::nullopt, std::nullopt}};
        request.sourceRepository = "snakers4/silero-vad";
        request.bits = 0;
        request.target = work / "converted";
        fs::remove_all(request.target);
        ZadidiRIR::SileroCheckpointConverter::convert(request);

        auto network = std::make_shared<ZadidiRIR::SileroVADNetwork>();
        ZadidiRIR::SileroWeightLoader::loadWeights(*network, request.target);
        ZadidiRIR::SileroVADModel model(network);

        std::ifstream in(argv[3], std::ios::binary);
        std::vector<float> clip;
        float sample = 0;
        while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) clip.push_back(sample);
        const std::size_t chunk = ZadidiRIR::SileroVADModel::chunkSamples;
        for (std::size_t start = 0; start + chunk <= clip.size(); start += chunk)
            std::printf("%.9g\n", model.processChunk(std::span(clip).subspan(start, chunk)));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "silero-reference-run: %s\n", error.what());
        return 1;
    }
}
