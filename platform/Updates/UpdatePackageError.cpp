/*
 * Turns the kind of a refusal into two texts: a log description with the kind's raw name and the
 * caller's detail, and a sentence for people picked by the kind alone. The constructor hands both
 * to the base Error and keeps the kind itself. Code that must react to a refusal can test that
 * kind, or the group of signature kinds, without parsing a text.
 */
#include "Updates/UpdatePackageError.h"

namespace platform::updates {

namespace {

using Kind = UpdatePackageErrorKind;

std::string userText(Kind kind) {
    // Without a default case, compilers that warn about unhandled enumerators can point at a kind
    // added without a sentence.
    switch (kind) {
        case Kind::missingSignature:
            return "The update has no signature, so it wasn’t installed.";
        case Kind::malformedSignature:
        case Kind::wrongSignature:
            return "The update isn’t signed by Orvo, so it wasn’t installed.";
        case Kind::corruptArchive:
            return "The update’s download is damaged.";
        case Kind::unsafeName:
        case Kind::duplicateEntry:
        case Kind::notRegularFile:
            return "The update package holds files it mustn’t, so it wasn’t installed.";
        case Kind::tooManyEntries:
        case Kind::tooLarge:
        case Kind::compressionRatio:
            return "The update package is larger than an update can be.";
        case Kind::missingInfo:
        case Kind::malformedInfo:
            return "The update package doesn’t say which version it holds.";
        case Kind::notNewer:
            return "The update isn’t newer than this version of Orvo.";
        case Kind::otherBuild:
            return "The update package isn’t the version the update feed offered.";
        case Kind::otherChannel:
            return "The update belongs to another update channel.";
        case Kind::selfCheckFailed:
            return "The new version of Orvo didn’t start.";
        case Kind::cannotStage:
            return "Orvo couldn’t prepare the update in the folder it’s installed in.";
        case Kind::installFailed:
            return "Orvo couldn’t replace its installed version.";
    }
    // Reached only by a value outside the named kinds.
    return "The update couldn’t be installed.";
}

}  // namespace

// The base is built before the members, so both texts use the parameter; kind_ is not set yet.
UpdatePackageError::UpdatePackageError(UpdatePackageErrorKind kind, const std::string& detail)
    : Error("update package refused (" + std::string(rawValue(kind)) + "): " + detail,
            userText(kind)),
      kind_(kind) {}

bool UpdatePackageError::isSignatureRefusal() const {
    return kind_ == Kind::missingSignature || kind_ == Kind::malformedSignature ||
           kind_ == Kind::wrongSignature;
}

}  // namespace platform::updates
