#ifndef TOVIX_FUZZ_FUZZ_SUPPORT_H
#define TOVIX_FUZZ_FUZZ_SUPPORT_H

// Shared by the fuzz targets: a private folder for the files the readers
// open, and a quiet message list (the targets produce messages without end
// and nobody reads them).
//
// Every target defines LLVMFuzzerTestOneInput.  Built with TOVIX_FUZZ it is
// a libFuzzer program; in the ordinary build replay_main.cpp gives it a
// main() that feeds it the files and folders named on the command line (the
// seed corpus, under CTest).

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace tovixfuzz {

// Called once per process before the first input: keeps no messages, echoes
// none.
void quietMessages();

// This process's own folder, with a trailing '/'; created on first use.
const std::string& workFolder();

// Writes the bytes to workFolder() + name (replacing the file) and returns
// the full path.
std::string writeInput(const std::string& name, const uint8_t* data, size_t size);
std::string writeInput(const std::string& name, const std::string& text);

// Removes workFolder() + name if it exists.
void removeFile(const std::string& name);

// Makes workFolder() the configuration folder (the readers of parameter files
// look in its "parameters/" subfolder) and returns "parameters/"; the
// subfolder is created on first use and removed at exit.  Pass the returned
// prefix + file name to writeInput.
const std::string& parametersFolder();

// An input that feeds two files: the parts before and after its first
// "\n--\n" (without a separator both parts hold the whole input).
std::pair<std::string, std::string> splitInput(const uint8_t* data, size_t size);

// True when every line of the text (CR LF or LF ends) fits the 255 bytes
// the INI reader keeps of a line.  A writer writes a longer value whole,
// with a warning that it will be cut: such a text cannot read back to
// itself, and round-trip checks leave it out.
bool iniLinesFit(const std::string& text);

} // namespace tovixfuzz

#endif
