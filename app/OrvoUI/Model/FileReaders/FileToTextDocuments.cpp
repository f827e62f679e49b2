// Word-processor documents for the file-to-text reader: Word (docx) and
// OpenDocument (odt) read from their zip and XML, Word 97-2003 (doc)
// through catdoc; rich text is in FileToTextRichText.cpp.
// Each gives its text with a marker where each picture stood and the
// pictures' bytes; the shared last step keeps, prepares and recognises them.

#include "OrvoUI/Model/TextReaders/FileToTextReaders.h"

#include "Ocr/Ocr.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <zip.h>
#include <pugixml.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

// POSIX leaves this declaration to the program. runCatdoc hands it to posix_spawnp, so the helper
// runs with this process's environment.
extern char** environ;

namespace OrvoUI::Model::FileToText::detail {

namespace fs = std::filesystem;

namespace {

// --- Zip packages -----------------------------------------------------------

// A zip read from memory within the entry and byte caps, so a zip bomb is
// refused instead of filling memory.
class Package {
  public:
    // The 0 passed with the buffer leaves its ownership with the caller and nothing is copied, so
    // the memory behind `bytes` must outlive the package. After a failure archive_ is null, which
    // isOpen reports and read answers with nothing.
    explicit Package(std::string_view bytes) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source) {
            archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
            // An opened archive owns its source and frees it. Only after a failed open does the
            // source still belong to this code.
            if (!archive_) zip_source_free(source);
        }
        zip_error_fini(&error);
        if (archive_) {
            const zip_int64_t entries = zip_get_num_entries(archive_, 0);
            // Too many entries count as an archive that did not open, before any entry is
            // unpacked.
            if (entries < 0 || static_cast<std::uint64_t>(entries) > maxZipEntries) {
                zip_discard(archive_);
                archive_ = nullptr;
            }
        }
    }
    ~Package() {
        if (archive_) zip_discard(archive_);
    }
    // The archive is discarded once, by its one owner; a copied pointer would be freed twice.
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool isOpen() const { return archive_ != nullptr; }
    // Once set it stays set, so readOfficeText can still refuse the document after the walk has
    // gone on past an entry that was too large.
    bool exceeded() const { return exceeded_; }

    // The entry's bytes; nothing when it is missing, unreadable or larger
    // than the caps allow (then `exceeded` is set).
    std::optional<std::string> read(const std::string& name, std::size_t cap = maxZipEntryBytes) {
        if (!archive_ || name.empty()) return std::nullopt;
        const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
        if (index < 0) return std::nullopt;
        zip_stat_t info;
        zip_stat_init(&info);
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &info) != 0)
            return std::nullopt;
        // The smaller of the caller's cap and what is left of the total. The inner min keeps the
        // unsigned subtraction from wrapping: with a total cap of 100 and 80 already read, a cap
        // of 50 allows 20.
        const std::size_t allowed =
            std::min(cap, maxZipTotalBytes - std::min(total_, maxZipTotalBytes));
        // An early refusal that spares the unpacking. The size is used only when libzip marks the
        // field as valid.
        if ((info.valid & ZIP_STAT_SIZE) && info.size > allowed) {
            exceeded_ = true;
            return std::nullopt;
        }
        zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
        if (!file) return std::nullopt;
        // The declared size is not trusted: reading stops one byte past the cap.
        std::string out;
        char chunk[65536];
        bool failed = false;
        while (true) {
            const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0) break;
            out.append(chunk, static_cast<std::size_t>(n));
            if (out.size() > allowed) {
                exceeded_ = true;
                failed = true;
                break;
            }
        }
        zip_fclose(file);
        if (failed) return std::nullopt;
        // Only entries read in full are added, and an entry read twice, such as a picture used in
        // two places, counts twice.
        total_ += out.size();
        return out;
    }

  private:
    zip_t* archive_ = nullptr;
    std::size_t total_ = 0;
    bool exceeded_ = false;
};

// "w:t" gives "t", and a name without a colon comes back whole. The view points into the given
// string, so it must not outlive the XML document that holds it.
std::string_view localName(const char* name) {
    const std::string_view n(name);
    const auto colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// "w:t" gives "w", and a name without a colon gives an empty view.
std::string_view prefixOf(const char* name) {
    const std::string_view n(name);
    const auto colon = n.find(':');
    return colon == std::string_view::npos ? std::string_view() : n.substr(0, colon);
}

// Matches whatever the prefix, so "r:embed" answers to "embed"; of several matches the first in
// document order wins. The pointer belongs to the document, and null means no such attribute.
const char* attribute(const pugi::xml_node& node, std::string_view local) {
    for (const auto& a : node.attributes()) {
        if (localName(a.name()) == local) return a.value();
    }
    return nullptr;
}

// XML of a package, read without a DTD: a document that declares one is
// refused, so no entity of its own is ever expanded.
std::optional<pugi::xml_document> parseXml(const std::string& text) {
    pugi::xml_document document;
    // parse_ws_pcdata keeps text nodes of white space alone, which can be the space between two
    // words. parse_doctype keeps the declaration as a node; pugixml would otherwise skip it and
    // the loop below could not see it.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype;
    if (!document.load_buffer(text.data(), text.size(), options)) return std::nullopt;
    for (const auto& node : document.children()) {
        if (node.type() == pugi::node_doctype) return std::nullopt;
    }
    return document;
}

// "a/b/../c" to "a/c"; nothing when it climbs above the package's root.
std::optional<std::string> packagePath(std::string_view base, std::string_view target) {
    // Both paths work on this one stack of folders, so a ".." in the target can undo a part of the
    // base: "word" with "../media/a.png" gives "media/a.png".
    std::vector<std::string> parts;
    const auto add = [&](std::string_view path) {
        std::size_t start = 0;
        // The loop also runs when start equals the size, so an empty path or a trailing slash
        // yields one empty part, which is skipped.
        while (start <= path.size()) {
            std::size_t end = path.find('/', start);
            if (end == std::string_view::npos) end = path.size();
            const std::string_view part = path.substr(start, end - start);
            start = end + 1;
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                if (parts.empty()) return false;
                parts.pop_back();
            } else {
                parts.emplace_back(part);
            }
        }
        return true;
    };
    // A target that begins with a slash counts from the package's root, so the base is left out.
    if (!target.starts_with('/') && !add(base)) return std::nullopt;
    if (!add(target)) return std::nullopt;
    std::string out;
    for (const auto& part : parts) out += (out.empty() ? "" : "/") + part;
    // A path that ends at the root comes out empty, and Package::read answers an empty name with
    // nothing.
    return out;
}

// Walks the body of a document in order, writing text and collecting
// pictures. Shared by both formats; the element names differ.
class OfficeWalker {
  public:
    // Text, pictures and state gather in the members, so a walker serves one document: one read,
    // then one take. The package is held by reference and must outlive the walker.
    OfficeWalker(Package& package, bool openDocument) : package_(package), odt_(openDocument) {}

    // The relationships are read first, because the body names its pictures only by relationship
    // id and the walk looks them up as it meets them. A missing or unparsable list costs only the
    // pictures, but without a body the read fails.
    bool readDocx() {
        const auto rels = package_.read("word/_rels/document.xml.rels");
        if (rels) {
            if (const auto xml = parseXml(*rels)) {
                for (const auto& r : xml->document_element().children()) {
                    if (localName(r.name()) != "Relationship") continue;
                    const char* mode = attribute(r, "TargetMode");
                    if (mode && std::string_view(mode) == "External") continue;  // never fetched
                    const char* id = attribute(r, "Id");
                    const char* target = attribute(r, "Target");
                    if (!id || !target) continue;
                    // Targets are relative to the folder of document.xml: "media/a.png" is stored
                    // as "word/media/a.png". A target that climbs out of the package gets no
                    // entry.
                    if (auto path = packagePath("word", target)) targets_[id] = std::move(*path);
                }
            }
        }
        const auto body = package_.read("word/document.xml");
        if (!body) return false;
        const auto xml = parseXml(*body);
        if (!xml) return false;
        // A file may bind the Word namespace to another prefix than "w", so the root element's own
        // prefix is taken for walkDocx to compare with.
        wordPrefix_ = std::string(prefixOf(xml->document_element().name()));
        return walk(xml->document_element(), 0);
    }

    // No relationship list is needed here, as an OpenDocument image names its path in the package
    // directly.
    bool readOdt() {
        const auto body = package_.read("content.xml");
        if (!body) return false;
        const auto xml = parseXml(*body);
        if (!xml) return false;
        return walk(xml->document_element(), 0);
    }

    DocumentParts take() {
        while (!parts_.text.empty() && parts_.text.back() == '\n') parts_.text.pop_back();
        return std::move(parts_);
    }

  private:
    void newline() { parts_.text += '\n'; }

    // The bytes are stored before the marker is written, so "[image 1]" stands for pictures[0]. A
    // picture that cannot be read leaves neither bytes nor marker, which keeps the numbers without
    // gaps.
    void picture(const std::optional<std::string>& path) {
        if (!path) return;
        auto bytes = package_.read(*path, static_cast<std::size_t>(Limits::maxSourceBytes));
        if (!bytes || bytes->empty()) return;
        parts_.pictures.push_back(std::move(*bytes));
        parts_.text += pictureMarker(parts_.pictures.size());
    }

    // False comes from nesting that is too deep and passes straight up, so the document is refused
    // as a whole rather than returned in part.
    bool walkChildren(const pugi::xml_node& node, std::size_t depth) {
        for (const auto& child : node.children()) {
            if (!walk(child, depth + 1)) return false;
        }
        return true;
    }

    // One table row a line, its cells apart by tabs.
    bool table(const pugi::xml_node& node, std::size_t depth, std::string_view rowName,
               std::string_view cellName) {
        for (const auto& row : node.children()) {
            if (localName(row.name()) != rowName) {
                if (!walk(row, depth + 1)) return false;
                continue;
            }
            bool first = true;
            for (const auto& cell : row.children()) {
                if (localName(cell.name()) != cellName) continue;
                if (!first) parts_.text += '\t';
                first = false;
                // Remembers where this cell begins, so the trimming below leaves earlier cells
                // alone. Paragraphs "a" and "b" in one cell arrive as "a\nb\n" and leave as "a b".
                const std::size_t start = parts_.text.size();
                if (!walkChildren(cell, depth + 1)) return false;
                // A cell's paragraphs end in line breaks that would split the row.
                while (parts_.text.size() > start && parts_.text.back() == '\n')
                    parts_.text.pop_back();
                // This flattens a table nested in the cell as well: its row breaks become spaces,
                // while its tabs stay.
                for (std::size_t i = start; i < parts_.text.size(); ++i) {
                    if (parts_.text[i] == '\n') parts_.text[i] = ' ';
                }
            }
            newline();
        }
        return true;
    }

    bool walk(const pugi::xml_node& node, std::size_t depth) {
        // Bounds the recursion, since each level of XML takes several stack frames.
        if (depth > maxNesting) return false;
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            // White space between elements, which parseXml keeps, is dropped here because inText_
            // is off there.
            if (inText_) parts_.text += node.value();
            return true;
        }
        // Comments and processing instructions are passed over without failing the walk.
        if (node.type() != pugi::node_element) return true;
        const std::string_view name = localName(node.name());
        return odt_ ? walkOdt(node, name, depth) : walkDocx(node, name, depth);
    }

    bool walkDocx(const pugi::xml_node& node, std::string_view name, std::size_t depth) {
        // Only WordprocessingML's own elements carry text; drawing text and
        // the like are other namespaces.
        const bool word = prefixOf(node.name()) == wordPrefix_;
        if (name == "AlternateContent") {
            // The same content twice (new form and fallback): the first only.
            for (const auto& choice : node.children()) {
                if (choice.type() == pugi::node_element) return walkChildren(choice, depth);
            }
            return true;
        }
        if (word && name == "t") {
            const bool outer = inText_;
            inText_ = true;
            const bool ok = walkChildren(node, depth);
            inText_ = outer;
            return ok;
        }
        // delText holds text removed under change tracking and instrText the code of a field;
        // neither is text of the finished page.
        if (word && (name == "delText" || name == "instrText")) return true;
        if (word && name == "tab") {
            parts_.text += '\t';
            return true;
        }
        if (word && (name == "br" || name == "cr")) {
            newline();
            return true;
        }
        if (name == "blip") {
            const char* id = attribute(node, "embed");
            if (id) {
                // The attribute holds a relationship id, not a path. An id without an entry, such
                // as that of an external picture, leaves nothing in the text.
                const auto found = targets_.find(id);
                picture(found == targets_.end() ? std::nullopt
                                                : std::optional<std::string>(found->second));
            }
            return true;
        }
        if (name == "imagedata") {
            // VML pictures keep their relationship id in an attribute named id, not embed.
            const char* id = attribute(node, "id");
            if (id) {
                const auto found = targets_.find(id);
                picture(found == targets_.end() ? std::nullopt
                                                : std::optional<std::string>(found->second));
            }
            return true;
        }
        if (word && name == "tbl") return table(node, depth, "tr", "tc");
        // Unknown elements are walked through, so text inside wrappers such as hyperlinks is kept.
        // The children go first, so that a paragraph's line break lands after its text.
        if (!walkChildren(node, depth)) return false;
        if (word && name == "p") newline();
        return true;
    }

    bool walkOdt(const pugi::xml_node& node, std::string_view name, std::size_t depth) {
        if (name == "p" || name == "h") {
            // The old value is put back instead of false: a paragraph can stand inside another, as
            // in a note, and the rest of the outer one must still be collected.
            const bool outer = inText_;
            inText_ = true;
            const bool ok = walkChildren(node, depth);
            inText_ = outer;
            newline();
            return ok;
        }
        if (name == "s") {
            const char* count = attribute(node, "c");
            // One element stands for a run of spaces. A missing count means 1, a count of 0 or one
            // that is no number is raised to 1, and 1000 is the most a single element can add.
            const int n = count ? std::clamp(std::atoi(count), 1, 1000) : 1;
            parts_.text.append(static_cast<std::size_t>(n), ' ');
            return true;
        }
        if (name == "tab") {
            parts_.text += '\t';
            return true;
        }
        if (name == "line-break") {
            newline();
            return true;
        }
        if (name == "image") {
            const char* href = attribute(node, "href");
            // The path counts from the package's root, so the base is empty. A web address matches
            // no entry and is left out; nothing is fetched.
            if (href) picture(packagePath("", href));
            return true;
        }
        if (name == "table") return table(node, depth, "table-row", "table-cell");
        // Notes' citations, annotations and change records are no body text.
        if (name == "annotation" || name == "tracked-changes" || name == "note-citation")
            return true;
        return walkChildren(node, depth);
    }

    Package& package_;
    bool odt_;
    // Relationship ids with their paths in the package; it stays empty for OpenDocument.
    std::map<std::string, std::string> targets_;
    std::string wordPrefix_ = "w";
    bool inText_ = false;
    DocumentParts parts_;
};

}  // namespace

std::string pictureMarker(std::size_t number) {
    return "[image " + std::to_string(number) + "]";
}

// Only text that is not valid UTF-8 takes the round trip through scalars; an absent document stays
// absent.
std::optional<DocumentParts> wellFormed(std::optional<DocumentParts> parts) {
    if (parts && !platform::text::isValidUtf8(parts->text))
        parts->text = unicode::utf8(unicode::scalars(parts->text));
    return parts;
}

std::optional<DocumentParts> readOfficeText(std::string_view zip, bool openDocument) {
    Package package(zip);
    if (!package.isOpen()) return std::nullopt;
    // The walker and the package both work on the caller's `zip` bytes, so all of them live only
    // within this call.
    OfficeWalker walker(package, openDocument);
    const bool ok = openDocument ? walker.readOdt() : walker.readDocx();
    // The cap is checked after the walk because a picture or relationship list that cannot be read
    // does not fail it. Without this check a document over the caps would come back with pieces
    // missing.
    if (!ok || package.exceeded()) return std::nullopt;
    return wellFormed(walker.take());
}

namespace {

// Whether the child has exited by `deadline`, left unreaped.
bool exitsBefore(pid_t child, std::chrono::steady_clock::time_point deadline) {
    // WNOWAIT leaves the exited child unreaped, so its process id cannot be reused before
    // runCatdoc kills the group. waitid also returns 0 when WNOHANG finds no exited child, so only
    // si_pid tells the two cases apart.
    const auto exited = [child] {
        siginfo_t info{};
        info.si_pid = 0;
        return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == child;
    };
    // This call may fail, for example on a kernel without it. The loop then looks again after
    // sleeps of at most 5 milliseconds instead of waiting in poll.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    while (!exited()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (pidfd >= 0) {
            // Readable once the process has exited.
            pollfd waiting{pidfd, POLLIN, 0};
            ::poll(&waiting, 1, static_cast<int>(left.count()));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
        }
    }
    if (pidfd >= 0) ::close(pidfd);
    // Asked anew, because the child may have exited between the loop's last look and the end of
    // the time.
    return exited();
}

}  // namespace

// Runs catdoc on the file and collects its output through a pipe until it ends, the time is up or
// maxBytes is reached, then kills the group and reaps the child. Nothing comes back when the file
// cannot be opened or the helper does not start, runs late, fails or writes invalid UTF-8. Output
// cut at maxBytes counts as success.
std::optional<std::string> runCatdoc(const fs::path& path, double seconds, std::size_t maxBytes) {
    // The file is opened here and handed over as the tool's standard input,
    // never by name: a path of this process's own descriptors
    // (/proc/self/fd/N, which the folder scan and the agent read through)
    // names nothing in the child, and the file read is the one opened.
    const int input = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (input < 0) return std::nullopt;
    // Closes the descriptor on every way out, including the early returns below.
    const std::unique_ptr<int, void (*)(int*)> inputCloser(new int(input), [](int* fd) {
        ::close(*fd);
        delete fd;
    });
    struct stat info {};
    // The opened descriptor is checked, not the path, so the answer holds for the file that is
    // read. O_NONBLOCK let a FIFO open without waiting for a writer, and it is turned away here.
    if (::fstat(input, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made as descriptor 0 is the only one that crosses into the child.
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    // Both original pipe ends close on exec, so the helper keeps the write end only as its
    // standard output, and its exit can end the stream.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so a stuck helper goes with everything it started.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // No file name is passed: nothing of it can be read as an option.
    std::string program = "catdoc", wrap = "-w", charset = "-d", utf8 = "utf-8";
    char* argv[] = {program.data(), wrap.data(), charset.data(), utf8.data(), nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, "catdoc", &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
    // posix_spawnp returns the error number itself. This process's write end is closed by now;
    // left open, it would keep read from ever reporting the end of the output.
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }
    std::string out;
    bool ok = true;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // poll takes a negative timeout as no limit, so a passed deadline must leave the loop
        // before the call.
        if (left.count() <= 0) {
            ok = false;  // outlasted its time
            break;
        }
        pollfd waiting{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // A timeout goes back to the check at the top, which alone decides whether the time is up.
        if (ready <= 0) continue;
        char chunk[65536];
        const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // At the end of the output ok is still true; the wait for the exit and the exit status
        // below decide the result.
        if (n <= 0) break;
        out.append(chunk, static_cast<std::size_t>(n));
        if (out.size() >= maxBytes) {
            out.resize(maxBytes);
            break;  // enough; the rest is never read
        }
    }
    ::close(pipeFds[0]);
    // Output of exactly maxBytes counts as cut too. Its exit status is not asked for, since a
    // helper killed while writing cannot end with 0.
    const bool cut = out.size() >= maxBytes;
    // A helper that closed its output may still run: the limit holds until
    // it has exited. Whatever it started goes with its group, killed while
    // the exited helper still holds its process id.
    if (ok && !cut && !exitsBefore(child, deadline)) ok = false;
    ::kill(-child, SIGKILL);
    int status = 0;
    // Reaping comes after the kill, and a helper that had already exited keeps its own status. A
    // signal can interrupt the wait, so it is repeated.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ok) return std::nullopt;
    if (!cut && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) return std::nullopt;
    if (cut) {
        // Keep whole characters only.
        while (!out.empty() && !platform::text::isValidUtf8(out)) out.pop_back();
    }
    if (!platform::text::isValidUtf8(out)) return std::nullopt;
    return out;
}

// Works in two passes: pictures are prepared up to the limit, then each is searched for text. One
// with enough text is replaced by that text at the end of the document, the others stay as
// pictures. The markers in the text are not changed, so one may stand for a picture that is no
// longer in the list.
Reading finishDocument(DocumentParts parts, const std::string& fileName) {
    Reading reading;
    reading.text = std::move(parts.text);
    const std::size_t found = parts.pictures.size();
    const std::size_t tried = std::min(found, static_cast<std::size_t>(Limits::maxPicturesPerFile));
    for (std::size_t i = 0; i < tried; ++i) {
        // The number comes from the position in parts, so it matches the marker even when an
        // earlier picture could not be prepared.
        if (auto picture = prepare(parts.pictures[i], fileName + " image " + std::to_string(i + 1)))
            reading.pictures.push_back(std::move(*picture));
    }
    if (found > tried)
        reading.notes.push_back("Kept " + std::to_string(Limits::maxPicturesPerFile) + " of " +
                                std::to_string(found) + " pictures");
    platform::ocr::Recognizer recognizer;
    std::vector<Picture> stayed;
    for (auto& picture : reading.pictures) {
        // The view points into picture.jpeg, so the picture may be moved away only after
        // recognition.
        const auto image =
            shrunk(std::string_view(reinterpret_cast<const char*>(picture.jpeg.data()),
                                    picture.jpeg.size()),
                   recognitionEdge);
        const std::string text = image ? recognize(*image, recognizer) : std::string();
        // Below this count the few recognised characters are dropped and the picture itself is
        // kept.
        if (characters(text) >= Limits::minReadableCharacters) {
            reading.text += "\n\n[image text]\n" + text;
        } else {
            stayed.push_back(std::move(picture));
        }
    }
    reading.pictures = std::move(stayed);
    return reading;
}

// Links and ".." are resolved before the comparison, so a link that leads out of the folder is
// refused as well. The folder must already be canonical, or its prefix would not match, and a file
// that does not exist gives nothing.
std::optional<fs::path> confined(const fs::path& folder, std::string_view name) {
    // An absolute name would replace the folder when the two are joined, and a NUL would end the
    // path early in the system call.
    if (name.empty() || name.starts_with('/') || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::error_code error;
    const fs::path resolved = fs::canonical(folder / std::string(name), error);
    if (error) return std::nullopt;
    std::string prefix = folder.native();
    // The closing slash keeps "/a/b" from accepting "/a/bc/x".
    if (!prefix.ends_with('/')) prefix += '/';
    if (!resolved.native().starts_with(prefix) || resolved.native().size() == prefix.size())
        return std::nullopt;
    return resolved;
}

// Each branch fills parts or throws, and parts left empty become the same refusal at the end.
// Extensions other than the four named here are read as rich text.
Reading readDocument(const fs::path& path, const std::string& name, const std::string& extension) {
    std::optional<DocumentParts> parts;
    if (extension == "docx" || extension == "odt") {
        const auto bytes = readPrefix(path, static_cast<std::size_t>(Limits::maxSourceBytes));
        if (!bytes) throw Refusal::unreadable();
        parts = readOfficeText(*bytes, extension == "odt");
    } else if (extension == "doc") {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) throw Refusal::unreadable();
        // The empty list means no pictures: this way gives text alone.
        if (auto text = runCatdoc(path)) parts = DocumentParts{std::move(*text), {}};
    } else if (extension == "rtfd") {
        std::error_code error;
        // confined compares by prefix and so needs the bundle's resolved path.
        const fs::path bundle = fs::canonical(path, error);
        if (error || !fs::is_directory(bundle, error)) throw Refusal::unreadable();
        // Even this fixed name is checked, because the entry may be a link that leads elsewhere.
        const auto body = confined(bundle, "TXT.rtf");
        const auto text = body ? readPrefix(*body, static_cast<std::size_t>(Limits::maxSourceBytes))
                               : std::nullopt;
        if (!text) throw Refusal::unreadable();
        // Attachments are files of the bundle itself, never beyond it.
        const AttachmentFile attachment =
            [&bundle](std::string_view file) -> std::optional<std::string> {
            // The lambda refers to bundle, which lives to the end of this branch, so readRtf is
            // called within it.
            const auto found = confined(bundle, file);
            if (!found) return std::nullopt;
            return readPrefix(*found, static_cast<std::size_t>(Limits::maxSourceBytes));
        };
        parts = readRtf(*text, attachment);
    } else {
        const auto bytes = readPrefix(path, static_cast<std::size_t>(Limits::maxSourceBytes));
        if (!bytes) throw Refusal::unreadable();
        parts = readRtf(*bytes);
    }
    if (!parts) throw Refusal::unreadable();
    return finishDocument(std::move(*parts), name);
}

}  // namespace OrvoUI::Model::FileToText::detail
