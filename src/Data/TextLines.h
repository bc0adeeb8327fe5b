// Lines and fields of a text file held in memory. The cache files and the
// sensor logs are read as bytes: the C runtime's text mode ends a file at a
// 0x1A byte and knows only LF as a line end. Includes no Windows header, so
// the parsers built on it also build natively for fuzzing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// One line without its line end.
struct TextLine {
    const char* begin;
    const char* end;
    bool terminated;  // a line end followed it (false only for a torn last line)

    bool empty() const { return begin == end; }
    size_t size() const { return static_cast<size_t>(end - begin); }
};

// Walks the lines of a byte range: CR LF, LF and CR each end a line, and a
// UTF-8 byte-order mark at the start is skipped. Never reads past the range.
class TextLineReader {
public:
    TextLineReader(const uint8_t* data, size_t size);
    // The next line; false at the end of the range. A range that ends with a
    // line end has no empty line after it.
    bool next(TextLine* line);

private:
    const char* at;
    const char* end;
};

// Reads the fields of one line in the exact form the program writes it:
// literal texts and numbers with nothing between them. Every reader fails
// once one has failed; a line is read whole when `atEnd` holds afterwards.
class LineFields {
public:
    explicit LineFields(const TextLine& line) : at(line.begin), end(line.end), ok(true) {}

    // The text itself, byte for byte.
    bool literal(const char* text);
    // An optional sign and decimal digits, within int.
    bool integer(int* out);
    // A finite decimal number: optional sign, digits with an optional
    // fraction, an optional exponent (no "nan", "inf" or hexadecimal).
    bool number(double* out);
    // The same, or the text "NaN" (as the panel-temperature file writes an
    // unmeasured value), which gives NaN.
    bool numberOrNaN(double* out);
    // The bytes up to the next byte in `stops`, or to the end of the line.
    bool token(const char* stops, std::string* out);

    bool atEnd() const { return ok && at == end; }
    bool good() const { return ok; }
    const char* position() const { return at; }

private:
    bool fail()
    {
        ok = false;
        return false;
    }

    const char* at;
    const char* end;
    bool ok;
};
