/*
 * Helpers for tests that run the built program: a temporary directory, whole-file reading and
 * writing, running a shell command with its output captured, and a check that text is one
 * well-formed JSON value. The JSON check walks the text once with a cursor, recursing into arrays
 * and objects, and accepts or rejects without building anything.
 */
#include "support/run_program.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/scratch_directory.h"

namespace korvalend::test {

std::string MakeTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvalend-test-XXXXXX").string();
    // An empty string tells the caller that no directory could be made.
    if (!testing::MakeUniqueDirectory(pattern)) return {};
    return pattern;
}

// A missing file reads as empty.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

#ifndef _WIN32
// A POSIX shell command line; the Windows build runs its programs from its own test script.
ProgramResult RunProgram(const std::string& commandLine) {
    const std::string dir = MakeTempDir();
    const std::string out = dir + "/out", err = dir + "/err";
    // The command runs with XDG_CONFIG_HOME pointed into the fresh directory, its output and
    // errors sent to files there, and input from /dev/null so it cannot wait for typed input.
    const std::string full = "XDG_CONFIG_HOME='" + dir + "/config' " + commandLine + " >'" + out +
                             "' 2>'" + err + "' </dev/null";
    const int status = std::system(full.c_str());
    ProgramResult result;
    // A program ended by a signal gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    std::filesystem::remove_all(dir);
    return result;
}
#endif

namespace {

class JsonChecker {
  public:
    explicit JsonChecker(const std::string& text) : s_(text) {}
    // The whole text must be one value with only white space around it, so "1 2" fails.
    bool Document() {
        Space();
        if (!Value(0)) return false;
        Space();
        return i_ == s_.size();
    }

  private:
    void Space() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    bool Literal(const char* word) {
        const std::string w(word);
        if (s_.compare(i_, w.size(), w) != 0) return false;
        i_ += w.size();
        return true;
    }
    bool String() {
        if (s_[i_] != '"') return false;
        for (++i_; i_ < s_.size(); ++i_) {
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (++i_ >= s_.size()) return false;
                const char e = s_[i_];
                if (e == 'u') {
                    for (int k = 0; k < 4; ++k) {
                        if (++i_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_])))
                            return false;
                    }
                } else if (std::string("\"\\/bfnrt").find(e) == std::string::npos) {
                    return false;
                }
            }
        }
        return false;
    }
    // Only the characters are checked, plus that the last is a digit: "-0.5" and "1e5" pass, "1."
    // and "-" fail.
    bool Number() {
        const std::size_t start = i_;
        if (s_[i_] == '-') ++i_;
        while (i_ < s_.size() &&
               (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' ||
                s_[i_] == 'e' || s_[i_] == 'E' || s_[i_] == '+' || s_[i_] == '-')) {
            ++i_;
        }
        return i_ > start && std::isdigit(static_cast<unsigned char>(s_[i_ - 1]));
    }
    bool Value(int depth) {
        // The depth limit of 64 bounds the recursion on deeply nested input.
        if (depth > 64 || i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++i_;
            Space();
            if (i_ < s_.size() && s_[i_] == close) {
                ++i_;
                return true;
            }
            for (;;) {
                Space();
                if (c == '{') {
                    if (i_ >= s_.size() || !String()) return false;
                    Space();
                    if (i_ >= s_.size() || s_[i_++] != ':') return false;
                    Space();
                }
                if (!Value(depth + 1)) return false;
                Space();
                if (i_ >= s_.size()) return false;
                // After a comma another member is required, so "[1,]" fails; an empty container
                // was already handled before the loop.
                if (s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                if (s_[i_] == close) {
                    ++i_;
                    return true;
                }
                return false;
            }
        }
        if (c == '"') return String();
        if (c == 't') return Literal("true");
        if (c == 'f') return Literal("false");
        if (c == 'n') return Literal("null");
        return Number();
    }
    // s_ refers to the caller's text, which must outlive the checker.
    const std::string& s_;
    std::size_t i_ = 0;
};

}  // namespace

bool IsValidJson(const std::string& text) {
    return JsonChecker(text).Document();
}

}  // namespace korvalend::test
