// Finding the dictionaries of the dictionaries folders and describing them.
#include "engine/dictionary/dictionary_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/dictionary/dictd_reader.h"
#include "engine/dictionary/dictzip.h"
#include "engine/dictionary/line_format.h"

namespace {

// The name must be longer than the suffix, so a file called just ".dict" does not count as ending
// with it.
bool endsWith(const std::string &s, const char *suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

// Whether name is one of the files of a StarDict or dictd dictionary other than the one
// that names it.
bool isPartOfAnother(const std::string &name) {
    // NAME.ifo and NAME.index are absent from this list because they are the files that stand for
    // their dictionaries.
    for (const char *suffix : {".idx", ".idx.gz", ".syn", ".dict", ".dict.dz", ".dz"})
        if (endsWith(name, suffix)) return true;
    return false;
}

// Adds paths in the order readdir yields them; dictionariesInFolder sorts them afterwards. The
// starting folder has depth 0, so F/a/b/x.txt is found and F/a/b/c/x.txt is not. A folder that
// cannot be opened adds nothing.
void collect(const std::string &folder, int depth, std::vector<std::string> *found) {
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Besides hidden files this skips "." and "..", which would otherwise lead the recursion
        // back into the same folder and its parent.
        if (name.empty() || name[0] == '.') continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        // stat follows symbolic links, so a linked file or folder counts like a real one and a
        // dangling link is passed over. The depth limit ends a loop made of links.
        if (stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth < 2) collect(path, depth + 1, found);
        } else if (S_ISREG(st.st_mode) && !isPartOfAnother(name)) {
            found->push_back(path);
        }
    }
    closedir(dir);
}

// At most limit bytes from the start of the file at path.
bool readStart(const std::string &path, size_t limit, std::string *bytes) {
    // O_NONBLOCK keeps open() from waiting for a writer when the path names a FIFO; the check on
    // the opened descriptor then turns it away.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    bytes->resize(limit);
    size_t done = 0;
    // One read may deliver less than was asked for, hence the loop. A read error ends it just as
    // the end of the file does, and what was read so far is still returned with true.
    while (done < limit) {
        const ssize_t n = read(fd, &(*bytes)[done], limit - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bytes->resize(done);
    close(fd);
    return true;
}

// The LF in the search text ties the key to the start of a line, so a key that merely ends in
// "bookname" is not taken. The 10 added below is the length of that text, LF included.
std::string ifoBookname(const std::string &ifo) {
    size_t at = ifo.find("\nbookname=");
    if (at == std::string::npos) return std::string();
    at += 10;
    size_t end = ifo.find('\n', at);
    std::string name = ifo.substr(at, end == std::string::npos ? std::string::npos : end - at);
    while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
    return name;
}

}  // namespace

std::vector<std::string> dictionaryFolders(const std::string &dataDirectory) {
    std::vector<std::string> folders;
    const char *xdg = std::getenv("XDG_DATA_HOME");
    const char *home = std::getenv("HOME");
    // An unset, empty or relative XDG_DATA_HOME falls through to HOME; when that is missing too,
    // only the installed folder is left.
    if (xdg != nullptr && xdg[0] == '/') folders.push_back(std::string(xdg) + "/pellix/dictionaries");
    else if (home != nullptr && home[0] != '\0') folders.push_back(std::string(home) + "/.local/share/pellix/dictionaries");
    if (!dataDirectory.empty()) folders.push_back(dataDirectory + "/dictionaries");
    return folders;
}

std::vector<std::string> dictionariesInFolder(const std::string &folder) {
    std::vector<std::string> found;
    collect(folder, 0, &found);
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> offeredDictionaries(const std::string &dataDirectory) {
    std::vector<std::string> all;
    for (const std::string &folder : dictionaryFolders(dataDirectory)) {
        // Paths are compared as strings, so one file reached through two different paths is listed
        // twice.
        for (const std::string &path : dictionariesInFolder(folder))
            if (std::find(all.begin(), all.end(), path) == all.end()) all.push_back(path);
    }
    return all;
}

// For StarDict and dictd a title that cannot be found is no failure: the result is true with the
// format set and the title empty. False comes from an unreadable file or a text that
// examineLineText refuses.
bool describeDictionary(const std::string &path, DictionaryDescription *description, std::string *message) {
    *description = DictionaryDescription();
    std::string start;
    if (!readStart(path, 1 << 16, &start)) {
        *message = "no access";
        return false;
    }
    if (endsWith(path, ".ifo")) {
        description->format = "StarDict";
        description->title = ifoBookname(start);
        return true;
    }
    if (endsWith(path, ".index")) {
        description->format = "dictd";
        // The title is the text of 00-database-short, which dictfmt writes first.
        const size_t at = start.rfind("00-database-short\t", 0) == 0 ? 0 : start.find("\n00-database-short\t");
        // Only the first 64 KB of the index are searched; an entry further on leaves the title
        // empty.
        if (at == std::string::npos) return true;
        const size_t lineStart = at == 0 ? 0 : at + 1;
        const size_t lineEnd = start.find('\n', lineStart);
        const std::string line = start.substr(lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
        // Takes off the 6 characters of ".index": "/d/x.index" gives "/d/x", the stem shared with
        // the .dict file.
        const std::string base = path.substr(0, path.size() - 6);
        std::string dict;
        // The plain text is preferred, and the compressed one is opened only when the plain one
        // cannot be read.
        if (!readStart(base + ".dict", 1 << 16, &dict)) {
            std::string compressed;
            if (!readStart(base + ".dict.dz", 1 << 20, &compressed)) return true;
            inflateGzipStart(reinterpret_cast<const uint8_t *>(compressed.data()), compressed.size(), &dict, 1 << 16);
        }
        // The one index line goes through readDictd as if it were a whole index, and the image is
        // thrown away; only the title counts. If the entry's text ends beyond the part of the text
        // held here, readDictd returns an error and leaves the title empty, so its result can be
        // ignored.
        DictionaryImage image(EntrySeparator::kTab);
        (void)readDictd(line + "\n", dict, &image, &description->title);
        return true;
    }
    LineFormat format;
    // The start of the text is enough to tell its format; a line cut at the end of what was
    // read counts as a line.
    const char *refused = examineLineText(start.data(), static_cast<uint32_t>(start.size()), &format);
    if (refused != nullptr) {
        *message = refused;
        return false;
    }
    description->format = format.separator == EntrySeparator::kPipe  ? "pipe"
                          : format.separator == EntrySeparator::kTab ? "tab"
                                                                     : "Pellix";
    description->title = format.title;
    return true;
}
