// Reading and writing the cache files under one rule: a file that exists but
// was not read whole is never overwritten unless the data it holds have been
// changed since; when it is, the old file is first kept beside it under the
// first free name of "<name>.bak", "<name>.1.bak", "<name>.2.bak", ... (an
// earlier backup is never replaced, and a name counts as a backup only once
// it holds a whole copy). A file that was missing, or read whole, is written
// as before.
#pragma once
#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

// How a cache file stood when its reader last ran.
enum class CacheRead {
    NotRead,  // no reader has run (the opening did not load it)
    Missing,  // there was no file
    Whole,    // read whole: every line in place and used
    Damaged,  // the file exists but was not read whole, or could not be read
};

// The state of one cache file, kept by the object that holds its data.
class CacheFileState {
public:
    CacheFileState() = default;
    CacheFileState(const CacheFileState&) = delete;
    CacheFileState& operator=(const CacheFileState&) = delete;

    // The outcome of the last reading (NotRead before any).
    CacheRead read() const { return state; }
    // True when nothing the file held was left out: missing or read whole.
    bool readWhole() const { return state == CacheRead::Missing || state == CacheRead::Whole; }
    // The data were changed (by the operator or a run the operator started)
    // since the file was last read or written.
    bool changed() const { return dirty.load(); }
    // The file the state describes; empty until a reading or a writing.
    const std::wstring& path() const { return file; }

    // The reader's first step: the bytes of the file at `path`. False when
    // there are none to parse; the state then says Missing or Damaged.
    bool readBytes(const wchar_t* path, std::vector<uint8_t>* bytes);
    // The reader's last step: whether the bytes parsed whole.
    void setParsed(const wchar_t* path, bool whole) { setRead(path, whole ? CacheRead::Whole : CacheRead::Damaged); }
    // The reader's last step where it takes memory: `take()` reads the
    // bytes into the reader's data and says whether they parsed whole,
    // which is then recorded as setParsed records it. A failed allocation on
    // the way refuses the file as a damaged one instead of ending the
    // program: the state says Damaged and the result is false, and the
    // reader then keeps its data as for a file it cannot read.
    template <typename Take>
    bool parse(const wchar_t* path, Take take)
    {
        try {
            setParsed(path, take());
            return true;
        } catch (const std::bad_alloc&) {
            setRead(path, CacheRead::Damaged);
            return false;
        }
    }
    // Called by the reader with its outcome; clears the change flag.
    void setRead(const wchar_t* path, CacheRead outcome);
    // Called by every edit of the data the file holds; any thread.
    void noteChange() { dirty.store(true); }
    // The rule for a save to `path`: whether it may be written at all, and
    // whether the old file must first be kept as a backup.
    bool mayWrite(const wchar_t* path) const;
    bool needsBackup(const wchar_t* path) const;
    // Called after a complete write: the file now holds the data.
    void setWritten(const wchar_t* path);

private:
    bool describes(const wchar_t* path) const;

    std::wstring file;
    CacheRead state = CacheRead::NotRead;
    std::atomic<bool> dirty{false};
};

enum class FileBytes {
    Missing,     // no such file
    Unreadable,  // a folder, no access, a read error, or beyond kMaxTextFileBytes
    Read,
};

// The largest text file read into memory; none the program writes comes near.
const uint64_t kMaxTextFileBytes = 256ull * 1024 * 1024;

// The whole file into `bytes` (empty unless Read).
FileBytes readTextFileBytes(const wchar_t* path, std::vector<uint8_t>* bytes);

// Replaces the file at `path` with `bytes`: they go to a new file beside it
// ("<path>.tmp") that then takes its place, so a failed write never leaves a
// partial file. In text mode each "\n" is written as CR LF. False when any
// step fails; `path` then keeps its previous content.
bool replaceFile(const wchar_t* path, const std::string& bytes, bool textMode);
// replaceFile in two steps, for a file that may take its place only once
// other files are written: writeBeside puts the bytes into the new file
// "<path>.tmp" (none is left when it fails), putInPlace then moves it over
// `path` (and removes it when that fails), and dropBeside removes a new file
// that is not to take its place. `path` keeps its previous content until
// putInPlace succeeds.
bool writeBeside(const wchar_t* path, const std::string& bytes, bool textMode);
bool putInPlace(const wchar_t* path);
void dropBeside(const wchar_t* path);

// Writes `text` (lines ending in "\n", written in text mode, so CR LF) to
// `path` under the rule of `state`. When the rule keeps the file, or the
// file already holds exactly the bytes the text would give, nothing is
// written and the result is true (after the second, the state records the
// file as written). Otherwise the old file is kept under its next free
// backup name where the rule asks for it, and the text goes to a new file
// beside `path` that then replaces it, so a failed write never leaves a
// partial file. False when any step fails (no whole backup could be made,
// or no backup name is free); `path` then keeps its previous content.
bool saveCacheFile(CacheFileState& state, const wchar_t* path, const std::string& text);

// Appends printf-formatted text to `text`.
void appendFormat(std::string* text, const char* format, ...);
