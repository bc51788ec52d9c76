/*
 * Puts the trust result stored in a catalogue's host report into words, as error lines and notices
 * on the console and as fields of the JSON report. Nothing is verified here: the functions only
 * read the status, refusal, key and file lists found earlier. A refused folder and a folder with
 * left-out files are told by separate functions, the first of which returns whether it reported
 * anything. The console lines and the JSON problems take their reasons from the same verdict
 * texts, so both outputs give the same cause.
 */
#include "tool/commands/host_trust.h"

#include "manifest/release_record.h"
#include "platform/paths.h"
#include "tool/report/json_report.h"
#include "tool/commands/commands.h"
#include "tool/report/passed_over.h"
#include "tool/text_format.h"

namespace kanafix::tool {

namespace {

// Why the folder was refused, without the key.
std::string RefusalClause(const Console& console, const manifest::HostTrust& trust) {
    using manifest::HostRefusal;
    switch (trust.refusal) {
        case HostRefusal::None:
            break;
        case HostRefusal::ManifestRequired:
            return console.Text(ToolText::HostManifestRequired);
        case HostRefusal::ManifestUnreadable:
            return console.Text(ToolText::HostManifestUnreadable);
        case HostRefusal::ManifestMalformed:
            return Format(console.Text(ToolText::HostManifestMalformed), trust.line);
        case HostRefusal::SignatureMissing:
            return console.Text(ToolText::HostSignatureMissing);
        case HostRefusal::SignatureUnreadable:
            return console.Text(ToolText::HostSignatureUnreadable);
        case HostRefusal::SignatureMalformed:
            return console.Text(ToolText::HostSignatureMalformed);
        case HostRefusal::UnknownKey:
            return console.Text(ToolText::HostUnknownKey);
        case HostRefusal::TestKeyNotTrusted:
            return console.Text(ToolText::HostTestKeyNotTrusted);
        case HostRefusal::BadSignature:
            return console.Text(ToolText::HostBadSignature);
        case HostRefusal::CryptoUnavailable:
            return console.Text(ToolText::HostCryptoUnavailable);
        case HostRefusal::Expired:
            return Format(console.Text(ToolText::HostExpired), manifest::DateText(trust.expires).c_str());
        case HostRefusal::OlderRelease:
            return Format(console.Text(ToolText::HostOlderRelease), std::to_string(trust.release).c_str(),
                          std::to_string(trust.appliedRelease).c_str());
        case HostRefusal::StateUnreadable:
            return Format(console.Text(ToolText::HostStateUnreadable), PrintableText(manifest::StateFilePath()).c_str(),
                          trust.stateFailure.ReasonIn(console.language).c_str());
    }
    // Reached for a trust without a refusal; the empty clause means callers should ask for the
    // text only when the status is Refused.
    return {};
}

}  // namespace

std::string HostRefusalText(const Console& console, const manifest::HostTrust& trust) {
    std::string text = RefusalClause(console, trust);
    // The key id is optional. Without one the clause stands alone, as nothing could be named.
    if (trust.keyId) {
        text += Format(console.Text(ToolText::HostKeyIdClause), manifest::DigestHex(*trust.keyId).c_str());
    }
    return text;
}

void ReportTestKey(const manifest::HostTrust& trust, const std::string& folder, const char* command,
                   Console& console) {
    // This return also guards the dereferences of trust.key below: a true result has to imply that
    // the key is set.
    if (!trust.SignedWithTestKey()) {
        return;
    }
    // A warning, not the result: the JSON result's message stays the cause
    // of the exit code.
    PrintNotice(console, command,
                Format(console.Text(ToolText::HostSignedWithTestKey), PrintableText(folder).c_str(),
                       std::string(trust.key->id).c_str(), std::string(trust.key->name).c_str()));
}

void FillSigner(const manifest::HostTrust& trust, JsonReport* json) {
    if (json == nullptr) {
        return;
    }
    // Taken from VerifiedByVendor() and not from the status, which is what the signer below goes
    // by. The two fields therefore answer different questions and must not be derived from each
    // other.
    json->verified = trust.VerifiedByVendor();
    // The manifest names the public test key, whether this build took it or not.
    json->testKey = trust.keyId.has_value() && manifest::IsTestKey(*trust.keyId);
    // A verified folder gives the id and name of the known key. Otherwise just the key id from the
    // manifest is left, written as hex with no name, and with neither the signer stays as it was.
    if (trust.status == manifest::HostStatus::Verified && trust.key != nullptr) {
        json->signer = JsonSigner{std::string(trust.key->id), std::string(trust.key->name)};
    } else if (trust.keyId) {
        json->signer = JsonSigner{manifest::DigestHex(*trust.keyId), std::nullopt};
    }
}

const char* FileVerdictText(const Console& console, manifest::FileVerdict verdict) {
    using manifest::FileVerdict;
    switch (verdict) {
        case FileVerdict::Listed:
            return console.Text(ToolText::VerifyFileGood);
        case FileVerdict::NotListed:
            return console.Text(ToolText::FileNotListed);
        case FileVerdict::LengthDiffers:
            return console.Text(ToolText::FileLengthDiffers);
        case FileVerdict::DigestDiffers:
            return console.Text(ToolText::FileDigestDiffers);
        case FileVerdict::HeaderDiffers:
            return console.Text(ToolText::FileHeaderDiffers);
        // Leaves the switch for the shared return below, so the result is a text for every verdict
        // and never null.
        case FileVerdict::Unavailable:
            break;
    }
    return console.Text(ToolText::FileHashUnavailable);
}

std::vector<HostProblem> HostFolderProblems(const catalog::RevisionCatalog& catalogue, const Console& console) {
    std::vector<HostProblem> problems;
    // Without a manifest there is no list to compare the files with, so even refused files are not
    // counted as problems here.
    if (!catalogue.HostReport().trust.manifest) {
        return problems;
    }
    for (const catalog::RevisionCatalog::UnverifiedRevisionFile& file : catalogue.HostReport().unverified) {
        // Just NotListed has a kind of its own; every other verdict becomes "not-as-listed" and
        // differs in the reason alone. LengthDiffers, for example, gives "not-as-listed" with the
        // text for a differing length. The path is stored unescaped, unlike in the error lines,
        // which pass it through PrintableText.
        problems.push_back({file.path, file.why == manifest::FileVerdict::NotListed ? "not-listed" : "not-as-listed",
                            FileVerdictText(console, file.why)});
    }
    for (const catalog::RevisionCatalog::RefusedRevisionFile& file : catalogue.HostReport().refused) {
        problems.push_back({file.path, "unreadable", RevisionFileRefusal(console, file)});
    }
    for (const std::string& path : catalogue.HostReport().missing) {
        problems.push_back({path, "missing", console.Text(ToolText::FileMissing)});
    }
    return problems;
}

bool ReportRefusedHost(const catalog::RevisionCatalog& catalogue, const char* command, Console& console) {
    const manifest::HostTrust& trust = catalogue.HostReport().trust;
    // Unsigned is not a refusal: it returns false here and gets its notice from ReportHostTrust.
    if (trust.status != manifest::HostStatus::Refused) {
        return false;
    }
    PrintError(console, command,
               Format(console.Text(ToolText::HostRefused), PrintableText(trust.file).c_str(),
                      HostRefusalText(console, trust).c_str()));
    return true;
}

void ReportHostTrust(const catalog::RevisionCatalog& catalogue, const char* command, Console& console) {
    for (const catalog::RevisionCatalog::UnverifiedRevisionFile& file : catalogue.HostReport().unverified) {
        PrintError(console, command,
                   Format(console.Text(ToolText::RevisionFileLeftOut), PrintableText(file.path).c_str(),
                          FileVerdictText(console, file.why)));
    }
    for (const std::string& path : catalogue.HostReport().missing) {
        PrintError(console, command,
                   Format(console.Text(ToolText::RevisionFileLeftOut), PrintableText(path).c_str(),
                          console.Text(ToolText::FileMissing)));
    }
    // Warnings, never hidden by --quiet: a run from a folder anyone could
    // have filled must say so wherever its output goes. A notice, not the
    // result (a host folder that could not be read at all is reported as that).
    const bool unread = catalogue.HostReport().readFailure.Failed() && catalogue.EntryCount() == 0;
    // The notice needs a known folder to name. A read failure suppresses it only when no entry was
    // loaded: with a failure and three entries, unread is false and the notice still appears,
    // since those entries come from an unsigned folder.
    if (catalogue.HostReport().trust.status == manifest::HostStatus::Unsigned && !catalogue.HostFolder().empty() && !unread) {
        PrintNotice(console, command,
                    Format(console.Text(ToolText::HostNotVerified), PrintableText(catalogue.HostFolder()).c_str()));
    }
    // Called whatever the status, because ReportTestKey itself returns silently for a folder not
    // signed with the test key.
    ReportTestKey(catalogue.HostReport().trust, catalogue.HostFolder(), command, console);
}

}  // namespace kanafix::tool
