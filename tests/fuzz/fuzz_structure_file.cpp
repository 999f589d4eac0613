// Reads arbitrary bytes as a structure definition file into a module table
// and generates the FORTRAN source from it, checking what must hold for any
// input: no crash, every source line at most 72 characters of printable
// ASCII ended by CR LF, the loaded records written out and read in again
// unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "builder/generator.h"
#include "builder/model.h"
#include "builder/record_format.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckLines(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find("\r\n", at);
    Require(end != std::string::npos);  // every line ends with CR LF
    Require(end - at <= 72);
    for (std::size_t i = at; i < end; ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      Require(byte >= 32 && byte <= 126);
    }
    at = end + 2;
  }
}

// The most records one input loaded, told when the run ends, so that a run
// shows it reached a full file.
int mostLoaded = 0;
void TellMostLoaded() { std::fprintf(stderr, "most records loaded from one input: %d\n", mostLoaded); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The stores are allocated once, as in the program.
  static builder::BuilderState state, again;
  static const bool allocated =
      (builder::ResetBuilderState(state), builder::ResetBuilderState(again), std::atexit(TellMostLoaded), true);
  (void)allocated;
  for (auto& entry : state.modules.entries) entry = builder::ModuleTableEntry{};
  // A smaller store now and then, as on a machine short of memory.
  state.modules.capacity = static_cast<std::int16_t>(size % 7 == 0 ? 1 + size % 30 : 30);
  state.userName = "FUZZ";
  state.officeSymbol = "TEST";
  state.dateText = "1/1/2000";

  const std::span<const std::uint8_t> bytes(data, size);
  const auto result = builder::LoadStructure(state.modules, bytes);
  Require(result.loaded >= 0 && result.loaded <= state.modules.capacity);
  if (result.loaded > mostLoaded) mostLoaded = result.loaded;

  // Each module alone, before the compaction that drops flags for empty
  // positions.
  std::string text;
  for (int k = 1; k <= result.loaded; ++k) builder::GenerateModuleSource(state.modules.Record(k), state, text);
  CheckLines(text);

  // A record read from the file survives another write and read.
  const int n = builder::CompactModuleTable(state.modules);
  Require(n >= 0 && n <= result.loaded);
  const auto saved = builder::EncodeStructure(state.modules, n);
  const auto reload = builder::LoadStructure(again.modules, saved);
  Require(reload.loaded == n && !reload.failed);
  Require(builder::EncodeStructure(again.modules, n) == saved);

  const std::string program = builder::GenerateProgramSource(state);
  CheckLines(program);
  Require((n == 0) == program.empty());
  return 0;
}
