// A temporary folder of a test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// Makes a uniquely named folder under TMPDIR, or /tmp when that is unset or empty, and deletes it
// with its contents on destruction. path() is empty when the folder could not be made, so check it
// before using file().
class TTempFolder {
  public:
    TTempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base ? base : "/tmp") + "/slsvc-XXXXXX";
        // mkdtemp replaces the X's in place, so pattern then holds the real name.
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TTempFolder() {
        std::error_code ignored;
        if (!path_.empty()) {
            // The error_code form reports a failed removal instead of throwing from the
            // destructor.
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};
