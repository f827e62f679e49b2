#pragma once
// Why an update package was refused or could not be installed. Each kind
// carries a sentence for people that names no address or path; the details
// go to the log description only.

#include "Error/Error.h"
#include "RawValue/RawValue.h"

#include <string>
#include <string_view>

namespace platform::updates {

enum class UpdatePackageErrorKind {
    missingSignature,
    malformedSignature,
    wrongSignature,
    corruptArchive,
    unsafeName,
    duplicateEntry,
    notRegularFile,
    tooManyEntries,
    tooLarge,
    compressionRatio,
    missingInfo,
    malformedInfo,
    notNewer,
    otherBuild,
    otherChannel,
    selfCheckFailed,
    cannotStage,
    installFailed,
};

constexpr auto rawValueTable(UpdatePackageErrorKind) {
    using K = UpdatePackageErrorKind;
    return rawValues<K>({
        {K::missingSignature, "missingSignature"},
        {K::malformedSignature, "malformedSignature"},
        {K::wrongSignature, "wrongSignature"},
        {K::corruptArchive, "corruptArchive"},
        {K::unsafeName, "unsafeName"},
        {K::duplicateEntry, "duplicateEntry"},
        {K::notRegularFile, "notRegularFile"},
        {K::tooManyEntries, "tooManyEntries"},
        {K::tooLarge, "tooLarge"},
        {K::compressionRatio, "compressionRatio"},
        {K::missingInfo, "missingInfo"},
        {K::malformedInfo, "malformedInfo"},
        {K::notNewer, "notNewer"},
        {K::otherBuild, "otherBuild"},
        {K::otherChannel, "otherChannel"},
        {K::selfCheckFailed, "selfCheckFailed"},
        {K::cannotStage, "cannotStage"},
        {K::installFailed, "installFailed"},
    });
}

class UpdatePackageError : public Error {
  public:
    UpdatePackageError(UpdatePackageErrorKind kind, const std::string& detail);
    UpdatePackageErrorKind kind() const { return kind_; }

    // The signature did not hold (missing, malformed or wrong).
    bool isSignatureRefusal() const;

  private:
    UpdatePackageErrorKind kind_;
};

}  // namespace platform::updates
