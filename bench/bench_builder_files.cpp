// The builder's file work: generating the program source of a full layout
// (30 modules of 50 variables with full overviews) and writing and reading a
// 30-record structure definition file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "builder/generator.h"
#include "builder/model.h"
#include "builder/record_format.h"
#include "builder/structure_file.h"
#include "host/files.h"
#include "host/headless.h"
#include "pc/machine.h"
#include "ui/screen.h"

namespace {

using namespace builder;

void LayOutFullProgram(BuilderState& state) {
  ResetBuilderState(state);
  state.userName = "A. PROGRAMMER";
  state.officeSymbol = "XYZ";
  state.dateText = "3/15/1991";
  for (int m = 1; m <= MaxModules; ++m) {
    ModuleTableEntry& entry = state.modules.Entry(m);
    entry.name = "MOD" + std::to_string(m);
    entry.moduleType = static_cast<std::int16_t>(m == 1 ? 1 : 2 + m % 9);
    ModuleRecord& r = state.modules.Record(m);
    r.name = entry.name;
    r.moduleType = entry.moduleType;
    r.title = "Module number " + std::to_string(m) + " of the full layout";
    // 2048 overview bytes: lines of 60 characters, the last one shorter.
    std::size_t at = 0;
    while (at < OverviewSize) {
      const std::size_t line = std::min<std::size_t>(60, OverviewSize - at - 1);
      for (std::size_t i = 0; i < line; ++i) r.overview[at++] = static_cast<std::uint8_t>('a' + i % 26);
      r.overview[at++] = 13;
    }
    for (int v = 1; v <= MaxVariables; ++v) {
      VariableEntry& var = r.variables[static_cast<std::size_t>(v - 1)];
      var.name = "VARIABLE" + std::to_string(m) + "X" + std::to_string(v) + (v % 5 == 0 ? "(10,20)" : "");
      var.varType = static_cast<std::int16_t>(1 + v % 8);
      var.usage = static_cast<std::int16_t>(1 + v % 3);
      var.description = "description of variable " + std::to_string(v) + " of module " + std::to_string(m);
    }
    if (m > 1) state.modules.Record(m / 2).calls[static_cast<std::size_t>(m - 1)] = 1;
  }
}

void BM_GenerateFullProgram(benchmark::State& st) {
  BuilderState state;
  LayOutFullProgram(state);
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::string text = GenerateProgramSource(state);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GenerateFullProgram)->Unit(benchmark::kMillisecond);

// The file commands run in a scratch directory on a bound headless screen
// (their messages would need it; none is shown here).
struct FileBench {
  pc::Machine machine;
  host::HeadlessHost host;
  std::string dir;
  std::string oldDir;
  FileBench() {
    char name[] = "/tmp/otbench.XXXXXX";
    dir = ::mkdtemp(name);
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) oldDir = cwd;
    if (::chdir(dir.c_str()) != 0) std::abort();
    ui::Bind(machine, host);
    ui::InitScreen(ui::Profile::Builder);
    LayOutFullProgram(State());
  }
  ~FileBench() {
    if (::chdir(oldDir.c_str()) != 0) std::abort();
    std::filesystem::remove_all(dir);
  }
};

void BM_WriteStructureFile(benchmark::State& st) {
  FileBench bench;
  for (auto _ : st) {
    st.PauseTiming();
    host::Files().Remove("NEW.STR");  // else the overwrite question comes up
    st.ResumeTiming();
    WriteStructureFile();
  }
  if (std::filesystem::file_size(bench.dir + "/NEW.STR") != MaxModules * RecordSize) st.SkipWithError("short file");
}
BENCHMARK(BM_WriteStructureFile)->Unit(benchmark::kMicrosecond);

void BM_ReadStructureFile(benchmark::State& st) {
  FileBench bench;
  WriteStructureFile();
  for (auto _ : st) ReadStructureFile();
  if (CompactModuleTable() != MaxModules) st.SkipWithError("not all modules read");
}
BENCHMARK(BM_ReadStructureFile)->Unit(benchmark::kMicrosecond);

// The same without the disk: encoding and loading the records in memory.
void BM_EncodeAndLoadInMemory(benchmark::State& st) {
  BuilderState state;
  LayOutFullProgram(state);
  for (auto _ : st) {
    auto bytes = EncodeStructure(state.modules, MaxModules);
    benchmark::DoNotOptimize(LoadStructure(state.modules, bytes));
  }
}
BENCHMARK(BM_EncodeAndLoadInMemory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
