// kanafix-tool seal --key KEY.pem --fonts DIR --release N --expires YYYY-MM-DD
//                   [--old-fonts DIR] [--unsigned] HOSTDIR
//
// The vendor's last step of a release: writes the manifest of the host
// folder HOSTDIR (every file the catalogue would take: its name, length and
// SHA-256, its font name and version limit, and the pins of the revised font
// of the same target name in DIR) and its signature, made with the private
// key KEY, with its release number and last day of use. The revised fonts
// are the vendor's own: a revision file whose newFontLength is not its
// revised font's length is refused. With
// --old-fonts, each revision file is applied to the font of the same name
// there (the font it revises), and a revised font whose pinned tables are not
// what that makes is refused. With --unsigned, KEY is the public key and only
// the manifest is written, for the vendor to sign elsewhere (an HSM, a
// separate machine) as `openssl dgst -sha256 -sign` does. Nothing is written
// unless every file could be used. Only the Linux build signs (the Windows
// build has no seal command).
#ifndef _WIN32
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "catalog/revision_catalog.h"
#include "manifest/font_pins.h"
#include "manifest/manifest.h"
#include "otf/font_view.h"
#include "otf/limits.h"
#include "platform/platform.h"
#include "platform/signing.h"
#include "manifest/host_check.h"
#include "revise/assemble_revised_font.h"
#include "revise/font_source.h"
#include "revise/progress_report.h"
#include "revise/revised_font_sink.h"
#include "revise/revision_file.h"
#include "tool/commands/commands.h"
#include "tool/report/file_problem.h"
#include "tool/report/revision_fault_text.h"
#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

constexpr char kCommand[] = "seal";

bool ReadFile(Console& console, const std::string& path, uint64_t largest, std::vector<uint8_t>& bytes) {
    const platform::FileStatus status = platform::Files().ReadWholeFile(path, bytes, largest);
    if (status != platform::FileStatus::Ok) {
        PrintError(console, kCommand,
                   Format(console.Text(ToolText::CannotReadFile), PrintableText(path).c_str(),
                          status == platform::FileStatus::TooLarge ? console.Text(ToolText::TwoGiBOrLarger)
                                                                   : ReadProblem(console, path).c_str()));
        return false;
    }
    return true;
}

// Applies the revision file (its bytes as pinned) to the font it revises in
// `oldFonts` and checks that the result is what `pins` pin of the revised
// font `fontPath`; false after a message.
bool RevisionMakesPins(Console& console, const std::string& oldFonts, const std::string& revisionPath,
                       const std::vector<uint8_t>& revisionBytes, const std::string& fontPath,
                       const manifest::RevisionPins& pins) {
    const std::string oldPath = platform::JoinPath(oldFonts, catalog::TargetFileName(platform::FileNameOf(revisionPath)));
    revise::PathFontSource source(oldPath);
    const revise::ProgressReporter progress(oldPath, nullptr, nullptr, 1, 0);
    revise::RevisedFont revised;
    revise::RevisionOutcome outcome;
    const revise::RevisionStatus status =
        revise::MakeRevisedFont(source, {revisionPath, &revisionBytes, nullptr}, progress, revised, outcome);
    const std::span<const uint8_t> image(revised.image.data(), revised.image.size());
    if (status != revise::kStatusOk) {
        std::string why = Format(console.Text(ToolText::SealRevisionDoesNotApply), status);
        if (const char* fault = RevisionFaultText(console, outcome.fault)) {
            why += std::string(": ") + fault;
        }
        PrintError(console, kCommand,
                   Format(console.Text(ToolText::SealOldFontUnusable), PrintableText(oldPath).c_str(),
                          PrintableText(revisionPath).c_str(), why.c_str()));
        return false;
    }
    std::string what;
    switch (manifest::CheckPinnedTables(image, pins, what)) {
        case manifest::PinCheck::Match:
            return true;
        case manifest::PinCheck::Unavailable:
            PrintError(console, kCommand, console.Text(ToolText::HostCryptoUnavailable));
            return false;
        case manifest::PinCheck::Differs:
            break;
    }
    const std::string why = what == "length"
                                ? Format(console.Text(ToolText::SealLengthDiffers), PrintableText(oldPath).c_str())
                                : Format(console.Text(ToolText::SealTableDiffers), PrintableText(what).c_str(),
                                         PrintableText(oldPath).c_str());
    PrintError(console, kCommand,
               Format(console.Text(ToolText::SealFontUnusable), PrintableText(fontPath).c_str(),
                      PrintableText(revisionPath).c_str(), why.c_str()));
    return false;
}

// The pins of one revision file of the host folder and of its revised font;
// false after a message.
bool PinRevision(Console& console, const std::string& host, const std::string& fonts, const std::string& oldFonts,
                 const std::string& name, manifest::RevisionPins& pins) {
    const std::string path = platform::JoinPath(host, name);
    std::vector<uint8_t> bytes;
    if (!ReadFile(console, path, revise::kLargestRevisionFile, bytes)) {
        return false;
    }
    pins.fileName = name;
    pins.fileLength = bytes.size();
    if (!platform::Sha256Of(bytes, pins.fileSha256)) {
        PrintError(console, kCommand, console.Text(ToolText::HostCryptoUnavailable));
        return false;
    }
    const std::vector<uint8_t> revisionBytes = bytes;
    revise::RevisionFile revision;
    if (!revision.ReadFromBytes(std::move(bytes))) {
        PrintError(console, kCommand,
                   Format(console.Text(ToolText::SealRevisionUnusable), PrintableText(path).c_str(),
                          RevisionFaultText(console, revision.fault)));
        return false;
    }
    pins.fontName.assign(reinterpret_cast<const char*>(revision.fontName),
                         std::find(std::begin(revision.fontName), std::end(revision.fontName), 0) -
                             std::begin(revision.fontName));
    if (pins.fontName.empty()) {
        PrintError(console, kCommand,
                   Format(console.Text(ToolText::SealRevisionUnusable), PrintableText(path).c_str(),
                          console.Text(ToolText::SealEmptyFontName)));
        return false;
    }
    pins.versionLimit = revision.versionLimit;
    pins.newFontLength = revision.newFontLength;

    const std::string fontPath = platform::JoinPath(fonts, catalog::TargetFileName(name));
    std::vector<uint8_t> font;
    if (!ReadFile(console, fontPath, otf::kLargestFile, font)) {
        return false;
    }
    const auto refuseFont = [&](ToolText why) {
        PrintError(console, kCommand,
                   Format(console.Text(ToolText::SealFontUnusable), PrintableText(fontPath).c_str(),
                          PrintableText(path).c_str(), console.Text(why)));
        return false;
    };
    if (font.size() != revision.newFontLength) {
        return refuseFont(ToolText::SealFontLengthDiffers);
    }
    otf::FontView view;
    if (!view.Parse(font)) {
        return refuseFont(ToolText::SealFontNotCff);
    }
    if (!manifest::PinTables(view, pins.tables)) {
        return refuseFont(ToolText::SealFontNotCff);
    }
    return oldFonts.empty() || RevisionMakesPins(console, oldFonts, path, revisionBytes, fontPath, pins);
}

bool Write(Console& console, const std::string& path, std::span<const uint8_t> bytes) {
    if (platform::Files().WriteFileAtomically(path, bytes) != platform::FileStatus::Ok) {
        PrintError(console, kCommand,
                   Format(console.Text(ToolText::CannotWriteFile), PrintableText(path).c_str(),
                          WriteProblem(console, path).c_str()));
        return false;
    }
    return true;
}

// The release number: decimal, 1 to the largest a manifest takes.
bool ParseRelease(const std::string& text, uint64_t& release) {
    if (text.empty() || text.size() > 18 || text[0] == '0' ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    release = std::stoull(text);
    return release >= 1 && release <= manifest::kLargestRelease;
}

std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

ExitCode RunSeal(const ParsedArguments& args, Console& console) {
    const CommandSpec& command = CommandNamed(kCommand);
    const std::string keyPath = args.Value("key").value_or("");
    const std::string fonts = args.Value("fonts").value_or("");
    const std::string oldFonts = args.Value("old-fonts").value_or("");
    const bool unsignedOnly = args.Has("unsigned");
    if (keyPath.empty() || fonts.empty()) {
        return UsageError(command, console, console.Text(ToolText::SealNeedsKeyAndFonts));
    }
    if (args.operands.size() != 1 || args.operands[0].empty()) {
        return UsageError(command, console, console.Text(ToolText::GiveOneHostFolder));
    }
    // A manifest that has already expired would be refused everywhere.
    manifest::Manifest sealed;
    if (!ParseRelease(args.Value("release").value_or(""), sealed.release) ||
        !manifest::ParseDate(args.Value("expires").value_or(""), sealed.expires) ||
        sealed.expires < manifest::DayOf(platform::Machine().CurrentTime())) {
        return UsageError(command, console, console.Text(ToolText::SealNeedsReleaseAndExpires));
    }
    const std::string host = platform::WithTrailingSeparator(args.operands[0]);
    std::vector<uint8_t> keyBytes;
    if (!ReadFile(console, keyPath, 64 * 1024, keyBytes)) {
        return ExitCode::FontUnusable;
    }
    const std::string_view keyPem(reinterpret_cast<const char*>(keyBytes.data()), keyBytes.size());

    // The revision files, as the catalogue would take them: by the prefix,
    // files only.
    std::unique_ptr<platform::FolderListing> listing = platform::Files().ListFolder(host);
    if (!listing) {
        PrintError(console, kCommand, "'" + PrintableText(host) + "': " + ReadProblem(console, host));
        return ExitCode::FontUnusable;
    }
    std::vector<std::string> names;
    platform::FolderEntry item;
    while (listing->Next(item)) {
        if (item.type != platform::EntryType::Folder && item.type != platform::EntryType::Other &&
            catalog::HasFilePrefix(item.name.data(), item.name.size())) {
            names.push_back(item.name);
        }
    }
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        PrintError(console, kCommand,
                   Format(console.Text(ToolText::NoRevisionFile), catalog::kFilePrefix, PrintableText(host).c_str()));
        return ExitCode::FontUnusable;
    }

    for (const std::string& name : names) {
        auto pins = std::make_shared<manifest::RevisionPins>();
        if (!PinRevision(console, host, fonts, oldFonts, name, *pins)) {
            return ExitCode::FontUnusable;
        }
        sealed.revisions.push_back(std::move(pins));
    }

    const std::string manifestPath = platform::JoinPath(host, manifest::kManifestFileName);
    const std::string signaturePath = platform::JoinPath(host, manifest::kSignatureFileName);
    if (unsignedOnly) {
        // The manifest names the public key given; the vendor signs its
        // bytes elsewhere and puts the signature beside it.
        if (!manifest::KeyId(keyPem, sealed.keyId)) {
            PrintError(console, kCommand, Format(console.Text(ToolText::SealPublicKeyUnusable), PrintableText(keyPath).c_str()));
            return ExitCode::FontUnusable;
        }
        const std::string text = manifest::WriteManifest(sealed);
        if (!Write(console, manifestPath, Bytes(text))) {
            return ExitCode::FontUnusable;
        }
        console.out << Format(console.Text(ToolText::SealWrittenUnsigned), names.size(),
                              PrintableText(manifestPath).c_str(), PrintableText(signaturePath).c_str());
        console.out.flush();
        return ExitCode::Success;
    }

    // The manifest names the key that signs it: its public half comes with
    // a first signature, of nothing.
    std::vector<uint8_t> signature;
    std::vector<uint8_t> publicKey;
    const platform::SignStatus keyStatus = platform::SignP256Sha256({}, keyPem, signature, publicKey);
    if (keyStatus != platform::SignStatus::Ok || !platform::Sha256Of(publicKey, sealed.keyId)) {
        PrintError(console, kCommand,
                   keyStatus == platform::SignStatus::BadKey
                       ? Format(console.Text(ToolText::SealKeyUnusable), PrintableText(keyPath).c_str())
                       : std::string(console.Text(ToolText::HostCryptoUnavailable)));
        return ExitCode::FontUnusable;
    }
    const std::string text = manifest::WriteManifest(sealed);
    if (platform::SignP256Sha256(Bytes(text), keyPem, signature, publicKey) != platform::SignStatus::Ok) {
        PrintError(console, kCommand, console.Text(ToolText::HostCryptoUnavailable));
        return ExitCode::FontUnusable;
    }
    // The signature last: a manifest left without its new signature is
    // refused, never taken as signed.
    if (!Write(console, manifestPath, Bytes(text)) || !Write(console, signaturePath, signature)) {
        return ExitCode::FontUnusable;
    }
    console.out << Format(console.Text(ToolText::SealWritten), names.size(), PrintableText(manifestPath).c_str(),
                          PrintableText(signaturePath).c_str());
    console.out.flush();
    return ExitCode::Success;
}

}  // namespace kanafix::tool

#endif  // !_WIN32
