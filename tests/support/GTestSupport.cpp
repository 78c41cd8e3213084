/*
 * Backs the GoogleTest suites with private temporary files: TempFolder makes a unique folder,
 * writes through FileSupport's WriteAll and removes it all at the end. TempRomFile writes bytes
 * there and opens them through RomFile, and ThrowsRomError checks a thrown RomError's number and
 * text.
 */
#include "support/GTestSupport.h"

#include "support/FileSupport.h"

#include <cstdlib>
#include <stdexcept>

namespace mossgrove::test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mossgrove-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place, so `pattern` then holds the created
    // folder's name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Errors are dropped because a destructor must not throw.
    std::filesystem::remove_all(path_, ignored);
}

namespace {
QString PathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }
}  // namespace

std::filesystem::path TempFolder::Write(const Bytes& bytes, const std::string& name) const {
    const std::filesystem::path path = path_ / name;
    if (!WriteAll(PathText(path), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))))
        throw std::runtime_error("cannot write " + path.string());
    return path;
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
    // An unreadable file comes back as the "<unreadable: …>" text, so it never equals expected
    // bytes, empty included.
    const QByteArray bytes = ReadAll(PathText(path));
    return Bytes(bytes.begin(), bytes.end());
}

TempRomFile::TempRomFile(const Bytes& bytes) : path_(folder_.Write(bytes).string()) {
    rom.RomPath = path_;
    // ADD_FAILURE marks the test failed but lets construction finish.
    if (rom.Open() != OpenOutcome::Opened) ADD_FAILURE() << "cannot open " << path_;
}

// Closes the ROM before folder_'s destructor removes the folder and its file.
TempRomFile::~TempRomFile() { rom.Close(); }

testing::AssertionResult ThrowsRomError(const std::function<void()>& action, int errorNumber,
                                        std::string_view messagePart) {
    try {
        action();
    } catch (const RomError& error) {
        if (error.errorNumber() != errorNumber)
            return testing::AssertionFailure() << "RomError with error number " << error.errorNumber() << ", not "
                                               << errorNumber << ": " << error.what();
        // An empty messagePart is found at position 0, so only the error number is then checked.
        if (std::string_view(error.what()).find(messagePart) == std::string_view::npos)
            return testing::AssertionFailure() << "RomError without \"" << messagePart << "\": " << error.what();
        return testing::AssertionSuccess();
    }
    // An exception other than RomError is not caught here.
    return testing::AssertionFailure() << "no RomError was thrown";
}

}  // namespace mossgrove::test
