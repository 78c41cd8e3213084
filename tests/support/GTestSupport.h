#pragma once
// Shared pieces of the GoogleTest suites: private temporary files holding ROM
// bytes, opened through RomFile, and the check for an expected RomError.
// No widgets, no application object.

#include "model/core/RomFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mossgrove::test {

using Bytes = std::vector<std::uint8_t>;

// A private temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Writes `bytes` to the file `name` in the folder and returns its path.
    std::filesystem::path Write(const Bytes& bytes, const std::string& name = "rom.gb") const;

private:
    std::filesystem::path path_;
};

// The bytes of a file as they are on disk now, read apart from any RomFile
// (ReadAll of FileSupport.h, as bytes).
Bytes ReadFileBytes(const std::filesystem::path& path);

// Bytes in a private temporary file, opened for reading and writing through
// RomFile; a failed open fails the test.
class TempRomFile {
public:
    explicit TempRomFile(const Bytes& bytes);
    ~TempRomFile();

    const std::string& Path() const { return path_; }
    Bytes OnDisk() const { return ReadFileBytes(path_); }

    RomFile rom;

private:
    TempFolder folder_;
    std::string path_;
};

// Runs `action`; succeeds when it throws a RomError carrying `errorNumber`
// (0: the file ended) whose message contains `messagePart`.
testing::AssertionResult ThrowsRomError(const std::function<void()>& action, int errorNumber,
                                        std::string_view messagePart = {});

}  // namespace mossgrove::test
