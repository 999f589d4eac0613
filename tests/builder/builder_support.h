// Helpers for the builder tests: a scratch directory, a quick way to lay out
// modules, file reading, and the FORTRAN compile check.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "builder/model.h"
#include "tests/support/scratch_dir.h"

namespace testing_support {

// Binary mode keeps carriage returns as they are. A path that cannot be opened gives an empty
// string, because the iterator of a failed stream equals the end iterator at once; a missing file
// and an empty one therefore look alike to the caller.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Old contents are dropped by trunc, and the stream closes on return, so a test can read the file
// or run the builder on it straight afterwards.
inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline builder::VariableEntry Var(std::string_view name, std::int16_t varType, std::int16_t usage,
                                  std::string_view description) {
  builder::VariableEntry v;
  v.name = name;
  v.varType = varType;
  v.usage = usage;
  v.description = description;
  return v;
}

// Overview bytes from lines, each ended by a carriage return.
inline void SetOverview(builder::ModuleRecord& record, const std::vector<std::string>& lines) {
  // Zeros behind the text mark its end, so a shorter overview leaves nothing of a longer one. The
  // lines {"AB", "C"} give 65 66 13 67 13, then zeros.
  record.overview.fill(0);
  std::size_t at = 0;
  for (const auto& line : lines) {
    for (char c : line) {
      // Text beyond the field is dropped without an error; the closing 13 is dropped too once the
      // field is full.
      if (at < record.overview.size()) record.overview[at++] = static_cast<std::uint8_t>(c);
    }
    if (at < record.overview.size()) record.overview[at++] = 13;
  }
}

// Puts a module at a table position, entry and record alike.
inline builder::ModuleRecord& PutModule(builder::BuilderState& state, int position, std::string_view name,
                                        std::int16_t moduleType, std::string_view title = {},
                                        const std::vector<std::string>& overview = {},
                                        const std::vector<builder::VariableEntry>& variables = {}) {
  auto& table = state.modules;
  table.Entry(position).name = name;
  table.Entry(position).moduleType = moduleType;
  auto& record = table.Record(position);
  // Clearing has to precede the assignments below, which it would otherwise undo.
  builder::ClearModuleRecord(record);
  record.name = name;
  record.moduleType = moduleType;
  record.title = title;
  SetOverview(record, overview);
  // Entries beyond the record's variable slots are ignored.
  for (std::size_t i = 0; i < variables.size() && i < record.variables.size(); ++i) record.variables[i] = variables[i];
  return record;
}

inline void Call(builder::ModuleRecord& record, int position) {
  // Positions count from 1 and the call flags from 0: Call(demo, 2) sets calls[1]. A position
  // below 1 is not allowed.
  record.calls[static_cast<std::size_t>(position - 1)] = 1;
}

// Module table of the worked example: DEMO (main) calling ADDV.
inline void LayOutDemo(builder::BuilderState& state) {
  using namespace builder;
  builder::ResetBuilderState(state);
  state.userName = "A. PROGRAMMER";
  state.officeSymbol = "XYZ";
  state.dateText = "3/15/1991";
  auto& demo = PutModule(state, 1, "DEMO", module_type::Main, "Demonstration driver", {"Adds two numbers."},
                         {Var("A", fortran_type::Real4, usage::Local, "first value"),
                          Var("SUM", fortran_type::Real4, usage::Local, "result"),
                          Var("N", fortran_type::Integer2, usage::Local, "loop count")});
  // The reference from PutModule points into the table, so the call is marked in place. ADDV may
  // follow later, as PutModule touches only the position it is given.
  Call(demo, 2);
  PutModule(state, 2, "ADDV", module_type::Subroutine, "Adds two values", {"Returns X plus Y in Z."},
            {Var("Y", fortran_type::Real4, usage::Input, "second addend"),
             Var("X", fortran_type::Real4, usage::Input, "first addend"),
             Var("Z", fortran_type::Real4, usage::Output, "sum")});
}

// OT_TEST_DATA must be defined by the build as the test data directory.
inline std::string Golden(std::string_view name) {
  return ReadFile(std::string(OT_TEST_DATA) + "/builder/golden/" + std::string(name));
}

inline bool HaveGfortran() { return std::system("command -v gfortran >/dev/null 2>&1") == 0; }

struct CompileResult {
  bool ok = false;
  std::string messages;
};

// Compiles a source text as the builder's users would.
inline CompileResult CompileFortran(const std::string& source, const ScratchDir& dir, std::string_view stem) {
  // The stem names all three files, so a second compile with the same stem in the same directory
  // overwrites the first.
  const std::string src = dir.File(std::string(stem) + ".for");
  const std::string obj = dir.File(std::string(stem) + ".o");
  const std::string log = dir.File(std::string(stem) + ".log");
  WriteFile(src, source);
  // With -c nothing is linked, so a source without a main program can pass. The quotes hold paths
  // with spaces together; a path must not contain a single quote itself.
  const std::string command = "gfortran -c -ffixed-form -std=legacy -o '" + obj + "' '" + src + "' >'" + log + "' 2>&1";
  const int status = std::system(command.c_str());
  CompileResult result;
  // The exit code means something only if the shell was started (not -1) and ended normally rather
  // than by a signal.
  result.ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  result.messages = ReadFile(log);
  return result;
}

// Lines of a CR LF text (without the line ends); a final piece without CR LF
// is returned as the last element.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // Text ending in CR LF adds no empty last element: "a\r\n\r\nb\r\n" gives "a", "" and "b". Empty
  // text gives no lines.
  while (at < text.size()) {
    const auto end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace testing_support
