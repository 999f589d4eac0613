/*
 * Turns the module table into one string of fixed-form FORTRAN source. GenerateProgramSource
 * compacts the table, takes the writing order from EmissionOrder and appends each module through
 * GenerateModuleSource, which works on a cleaned copy of the record. There the variables are split
 * by usage, sorted through index permutations and used in turn for the header, the comment box and
 * the type declarations. Box lines are made by overlaying text on a 72-column blank template,
 * while statements keep a running column count that decides where to wrap.
 */
#include "builder/generator.h"

#include <algorithm>
#include <array>

namespace builder {

namespace {

// Columns of a source line: statements stop short of column 70 (the last
// ones before the sequence field are left free), names are cut to their
// field widths, and the comment box's texts start in column 13.
constexpr std::size_t kStatementLimit = 70;
constexpr std::size_t kVariableNameWidth = 20;
constexpr std::size_t kModuleNameWidth = 6;
constexpr std::size_t kTypeKeywordWidth = 9;
// The labels end just before these columns: "   Title: " laid at column 3 fills 3..12, so its text
// starts at 13, and " Support Modules: " laid at 2 fills 2..19, so names start at 20.
constexpr int kBoxTextColumn = 13;
constexpr int kCallNameColumn = 20;
// The 6 blanks of a statement's label field, a blank and the opening
// parenthesis or the blank after the keyword: where the first name starts.
constexpr std::size_t kStatementLead = 8;
// "     & , ": a continuation line's lead before its first argument.
constexpr std::size_t kContinuationLead = 9;
constexpr int kLastTypeCode = 8;
// The overview's line break: a carriage return in the stored text.
constexpr std::uint8_t kCarriageReturn = 13;

const std::string kStars(SourceLineWidth, '*');
// Exactly SourceLineWidth characters; OverlayText never lengthens its template, so box lines built
// on this one keep that width.
const std::string kBlankBox = "*" + std::string(SourceLineWidth - 2, ' ') + "*";
const std::string kVariableTitle = "*" + std::string(15, ' ') + "//////" + std::string(2, ' ') +
                                   "Variable Definitions" + " " + std::string(6, '\\') + std::string(20, ' ') + "*";
const std::string kColumnHeading = "*" + std::string(3, ' ') + "Variable_Name" + std::string(7, ' ') + "Type" +
                                   std::string(16, ' ') + "Description" + std::string(16, ' ') + "*";
const std::string kInputSection =
    "* " + std::string(19, '-') + " Argument Input Variables " + std::string(23, '-') + " *";
const std::string kOutputSection =
    "* " + std::string(18, '-') + " Argument  Output Variables " + std::string(22, '-') + " *";
const std::string kLocalSection = "* " + std::string(24, '-') + " Local Variables " + std::string(27, '-') + " *";
const std::string kIndent(6, ' ');
// The & stands in column 6, which marks a continuation line in fixed-form FORTRAN.
const std::string kContinuation = "     & ";

// Text from the model as the source may hold it: every byte outside
// printable ASCII (a control byte, a NUL of a damaged record, a code page
// 437 character) becomes a blank, so that no byte of a file can split a
// source line or reach the terminal of whoever lists the source.
std::string Printable(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (!IsPrintableAscii(static_cast<unsigned char>(c))) c = ' ';
  }
  return result;
}

template <std::size_t N>
void MakePrintable(ui::FixedString<N>& text) {
  text = Printable(text.view());
}

void Line(std::string& out, std::string_view text) {
  out.append(text);
  out.append("\r\n");
}

// Names compare by unsigned character code.
bool Greater(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca > cb;
  }
  return a.size() > b.size();
}

std::string_view TypeKeywordOf(int code) {
  // A code outside 1..8 gives an empty text instead of an index outside the table.
  return (code >= 1 && code <= kLastTypeCode) ? TypeKeywords[static_cast<std::size_t>(code)] : std::string_view{};
}

std::string_view AbbreviationOf(int code) {
  return (code >= 1 && code <= kLastTypeCode) ? TypeAbbreviations[static_cast<std::size_t>(code)] : std::string_view{};
}

// The result type of a function module as its header and its callers'
// declarations write it: REAL*8, INTEGER*2, CHARACTER, ...
std::string FunctionTypeKeyword(std::int16_t moduleType) {
  // Function module types lie two above the variable type codes, so module type 5 takes the
  // keyword of code 3.
  return RemoveBlanks(TypeKeywordOf(static_cast<int>(moduleType) - 2), kTypeKeywordWidth);
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

struct Variable {
  std::string name;  // blanks removed
  // Points into the record copy held by GenerateModuleSource, so a list must not outlive that
  // copy, nor may the copy's variables move while the list is in use.
  const VariableEntry* entry;
};

std::vector<std::string> NamesOf(const std::vector<Variable>& list) {
  std::vector<std::string> names;
  names.reserve(list.size());
  for (const auto& v : list) names.push_back(v.name);
  return names;
}

// The argument name as the header lists it: without its dimensions and
// without a character length, which a formal argument cannot carry.
std::string ArgumentName(std::string_view name) {
  // The parenthesised group goes first, then everything from the star on: A(10)*8 becomes A*8 and
  // then A.
  std::string a = StripDimensions(name);
  if (const auto star = a.find('*'); star != std::string::npos) a.erase(star);
  return a;
}

void WriteHeader(const ModuleRecord& record, const std::vector<Variable>& inputs, const std::vector<Variable>& outputs,
                 std::string& out) {
  const std::string name = RemoveBlanks(record.name, kModuleNameWidth);
  std::string kind;
  if (record.moduleType == module_type::Main) {
    kind = HeaderKeywords[1];
  } else if (record.moduleType >= module_type::FirstFunction && record.moduleType <= module_type::LastFunction) {
    kind = FunctionTypeKeyword(record.moduleType) + " " + std::string(HeaderKeywords[3]);
  } else {
    kind = HeaderKeywords[2];
  }
  // col is the column the next character would take. With a 10-character kind and a 6-character
  // name it is 24, and 25 once the parenthesis is added, as the line then holds 24 characters.
  std::size_t col = name.size() + kind.size() + kStatementLead;
  std::string line = kIndent + kind + " " + name;
  const bool hasArguments = !inputs.empty() || !outputs.empty();
  if (hasArguments) {
    line += "(";
    col += 1;
  }
  bool first = true;
  for (const auto* list : {&inputs, &outputs}) {
    for (const Variable& v : *list) {
      const std::string a = ArgumentName(v.name);
      // The separator is not counted in this test, but the limit leaves room for it. At col 60 a
      // 9-character name passes (69 < 70), ends in column 70 after its ", " and leaves 71 for the
      // closing parenthesis; a 10-character name wraps.
      if (a.size() + col < kStatementLimit) {
        if (!first) {
          line += ", ";
          col += 2;
        }
        line += a;
        col += a.size();
      } else {
        // The finished line gets no trailing comma, since the separator opens the continuation
        // line instead.
        Line(out, line);
        line = kContinuation + ", " + a;
        col = a.size() + kContinuationLead;
      }
      first = false;
    }
  }
  if (hasArguments) {
    line += ")";
  } else if (KindIndex(record.moduleType) == 3) {
    // A function statement needs its parentheses even when empty.
    line += "()";
  }
  Line(out, line);
}

void WriteVariableSection(std::string_view sectionLine, const std::vector<Variable>& list,
                          const std::vector<int>& order, std::string& out) {
  if (list.empty()) return;
  Line(out, sectionLine);
  Line(out, kColumnHeading);
  Line(out, kBlankBox);
  for (int index : order) {
    // order holds indices into the unsorted list, so both must come from the same list.
    const Variable& v = list[static_cast<std::size_t>(index)];
    std::string line = OverlayText(kBlankBox, v.name, 3);
    line = OverlayText(line, AbbreviationOf(v.entry->varType), 24);
    line = OverlayText(line, v.entry->description, 31);
    Line(out, line);
  }
  Line(out, kBlankBox);
}

}  // namespace

bool IsPrintableAscii(unsigned char byte) { return byte >= 32 && byte <= 126; }

std::string OverlayText(std::string_view templateText, std::string_view text, int column) {
  std::string result(templateText);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Column 1 is index 0. Characters falling left of it are skipped: with column 0 the first
    // character is lost and the second lands in column 1.
    const long at = static_cast<long>(column) - 1 + static_cast<long>(i);
    if (at < 0) continue;
    if (static_cast<std::size_t>(at) >= result.size()) break;
    result[static_cast<std::size_t>(at)] = text[i];
  }
  return result;
}

std::string RemoveBlanks(std::string_view text, int n) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The limit counts positions in the input, not in the result: "A B C" with n = 3 gives "AB C",
    // because the blank at index 3 is kept.
    if (text[i] == ' ' && static_cast<long>(i) < n) continue;
    result += text[i];
  }
  return result;
}

std::string StripDimensions(std::string_view name) {
  std::string result(name);
  const auto open = result.find('(');
  if (open == std::string::npos) return result;
  const auto close = result.find(')', open);
  result.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
  return result;
}

std::vector<int> SortByName(const std::vector<std::string>& names) {
  const int n = static_cast<int>(names.size());
  std::vector<int> p(names.size());
  for (int i = 0; i < n; ++i) p[static_cast<std::size_t>(i)] = i;
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = i; j < n; ++j) {
      auto& pi = p[static_cast<std::size_t>(i)];
      auto& pj = p[static_cast<std::size_t>(j)];
      // Only indices are swapped, so the result can order any list parallel to the names. Equal
      // names are not exchanged with each other, yet may change places: B, B, A gives 2, 1, 0. A
      // stable sort would give 2, 0, 1 and so change the generated text.
      if (Greater(names[static_cast<std::size_t>(pi)], names[static_cast<std::size_t>(pj)])) std::swap(pi, pj);
    }
  }
  return p;
}

void GenerateModuleSource(const ModuleRecord& original, const BuilderState& state, std::string& out) {
  ModuleRecord record = original;
  // A main program takes no arguments, so its variables all count as local and the header gets no
  // list. The change is made in the copy; the caller's record keeps its usages.
  if (record.moduleType == module_type::Main) {
    for (auto& v : record.variables) v.usage = usage::Local;
  }
  // Cleaning comes before blanks are removed, so a name made up of unprintable bytes turns into
  // blanks and then counts as empty below.
  MakePrintable(record.name);
  MakePrintable(record.title);
  for (auto& v : record.variables) {
    MakePrintable(v.name);
    MakePrintable(v.description);
  }

  std::vector<Variable> inputs, outputs, locals;
  for (const VariableEntry& entry : record.variables) {
    std::string name = RemoveBlanks(entry.name, kVariableNameWidth);
    // An empty slot is passed over here, while the declarations further down end at the first one.
    if (name.empty()) continue;
    // A usage other than Input or Output, whatever its value, puts the variable among the locals.
    auto& list = entry.usage == usage::Input ? inputs : entry.usage == usage::Output ? outputs : locals;
    list.push_back({std::move(name), &entry});
  }
  const auto inOrder = SortByName(NamesOf(inputs));
  const auto outOrder = SortByName(NamesOf(outputs));
  const auto localOrder = SortByName(NamesOf(locals));
  std::vector<Variable> sortedInputs, sortedOutputs;
  for (int i : inOrder) sortedInputs.push_back(inputs[static_cast<std::size_t>(i)]);
  for (int i : outOrder) sortedOutputs.push_back(outputs[static_cast<std::size_t>(i)]);

  WriteHeader(record, sortedInputs, sortedOutputs, out);

  // The comment box.
  Line(out, kStars);
  Line(out, kBlankBox);
  Line(out, OverlayText(OverlayText(kBlankBox, "   Title: ", 3), record.title, kBoxTextColumn));
  Line(out, kBlankBox);
  const ui::FixedString<78> author(std::string(state.userName.view()) + ", " + state.officeSymbol.str());
  Line(out, OverlayText(OverlayText(kBlankBox, "  Author: ", 3), Printable(author.view()), kBoxTextColumn));
  Line(out, kBlankBox);
  Line(out, OverlayText(OverlayText(kBlankBox, "    Date: ", 3), Printable(state.dateText.view()), kBoxTextColumn));
  Line(out, kBlankBox);

  std::string line = OverlayText(kBlankBox, " Overview: ", 2);
  int counter = kBoxTextColumn;
  // A zero byte ends the text, and only a carriage return starts a new box line; there is no word
  // wrap. Each line takes 60 characters, in columns 13..72. Further ones are counted but dropped
  // until the next carriage return.
  for (std::uint8_t byte : record.overview) {
    if (byte == 0) break;
    if (byte == kCarriageReturn) {
      Line(out, line);
      line = kBlankBox;
      counter = kBoxTextColumn;
      continue;
    }
    if (counter <= SourceLineWidth) {
      line[static_cast<std::size_t>(counter - 1)] = IsPrintableAscii(byte) ? static_cast<char>(byte) : ' ';
    }
    ++counter;
  }
  Line(out, line);
  Line(out, kBlankBox);

  // Called modules; a flag for an empty table position names nothing, nor
  // does one for a name of nothing but unprintable bytes.
  const ModuleTable& table = state.modules;
  // Table positions count from 1, while the record's call flags are indexed from 0, hence the j -
  // 1 below.
  auto tableName = [&](int j) { return Printable(table.Entry(j).name.view()); };
  auto called = [&](int j) {
    return IsCalled(record.calls[static_cast<std::size_t>(j - 1)]) && !IsBlank(tableName(j));
  };
  // The label shares its line with the first called module, or with NONE; line is reset to a blank
  // box after the first name so that later names stand alone.
  line = OverlayText(kBlankBox, " Support Modules: ", 2);
  bool anyCall = false;
  for (int j = 1; j <= MaxModules; ++j) {
    if (!called(j)) continue;
    Line(out, OverlayText(line, tableName(j), kCallNameColumn));
    line = kBlankBox;
    anyCall = true;
  }
  if (!anyCall) Line(out, OverlayText(line, " NONE", kCallNameColumn));

  Line(out, kBlankBox);
  Line(out, kVariableTitle);
  Line(out, kBlankBox);
  WriteVariableSection(kInputSection, inputs, inOrder, out);
  WriteVariableSection(kOutputSection, outputs, outOrder, out);
  WriteVariableSection(kLocalSection, locals, localOrder, out);
  Line(out, kStars);
  Line(out, "");

  Line(out, kIndent + "IMPLICIT LOGICAL (A-Z)");
  Line(out, "");
  for (int j = 1; j <= MaxModules; ++j) {
    if (called(j)) Line(out, kIndent + "EXTERNAL " + tableName(j));
  }

  // Declarations: the slots up to the first empty one, by name, by type.
  std::vector<Variable> all;
  for (const VariableEntry& entry : record.variables) {
    std::string name = RemoveBlanks(entry.name, kVariableNameWidth);
    if (name.empty()) break;
    all.push_back({std::move(name), &entry});
  }

  // Each called function's result type, so that a reference to it is not
  // taken for LOGICAL by the IMPLICIT statement; left out where a variable
  // of the module declares the name already, as older layouts do.
  std::vector<std::string> typed;
  // Keys are upper case because FORTRAN ignores case, and are stripped of dimensions and length so
  // that a variable F1(3) matches a function F1.
  for (const Variable& v : all) typed.push_back(UpperCase(ArgumentName(v.name)));
  for (int j = 1; j <= MaxModules; ++j) {
    if (!called(j)) continue;
    const std::int16_t type = table.Entry(j).moduleType;
    if (type < module_type::FirstFunction || type > module_type::LastFunction) continue;
    const std::string name = RemoveBlanks(tableName(j), kModuleNameWidth);
    const std::string key = UpperCase(name);
    if (std::find(typed.begin(), typed.end(), key) != typed.end()) continue;
    // Recording the name keeps a second table entry with the same name from being declared twice.
    typed.push_back(key);
    Line(out, kIndent + FunctionTypeKeyword(type) + " " + name);
  }
  Line(out, "");
  const auto allOrder = SortByName(NamesOf(all));
  // One pass per type code over the same sorted order, so names stay sorted within each type. A
  // variable whose code is outside 1..8 matches no pass and gets no declaration.
  for (int t = 1; t <= kLastTypeCode; ++t) {
    const std::string kw = RemoveBlanks(TypeKeywordOf(t), kTypeKeywordWidth);
    const std::size_t first = kw.size() + kStatementLead;
    std::size_t col = first;
    std::string statement = kIndent + kw + " ";
    for (int index : allOrder) {
      const Variable& v = all[static_cast<std::size_t>(index)];
      if (v.entry->varType != t) continue;
      // As in the header, the separator is left out of the test. A name that does not fit starts a
      // new full statement with the keyword repeated, not a continuation line.
      if (v.name.size() + col < kStatementLimit) {
        if (col != first) {
          statement += ", ";
          col += 2;
        }
        statement += v.name;
        col += v.name.size();
      } else {
        Line(out, statement);
        statement = kIndent + kw + " " + v.name;
        col = kw.size() + kStatementLead + v.name.size();
      }
    }
    // col still equals first when no variable has this type, and then nothing is written.
    if (col > first) {
      Line(out, statement);
      Line(out, "");
    }
  }
  Line(out, "");

  if (record.moduleType == module_type::Main) {
    Line(out, kIndent + "STOP  'Have a Nice Day !!!'");
  } else {
    Line(out, kIndent + "RETURN");
  }
  Line(out, "");
  Line(out, kIndent + "END");
  Line(out, "");
  Line(out, kStars);
  Line(out, "");
}

std::vector<int> EmissionOrder(const ModuleTable& table, int n) {
  // A count outside the table is pulled into 0..capacity, and 0 gives an empty order.
  n = std::clamp(n, 0, static_cast<int>(table.capacity));
  std::vector<int> order;
  if (n == 0) return order;
  std::array<bool, MaxModules + 1> emitted{};
  auto emit = [&](int k) {
    emitted[static_cast<std::size_t>(k)] = true;
    order.push_back(k);
  };
  auto calls = [&](int i, int j) { return IsCalled(table.Record(i).calls[static_cast<std::size_t>(j - 1)]); };

  // Without a main module, the last position stands in: the modules it calls come first, but it is
  // not itself emitted here.
  int main = n;
  for (int i = 1; i <= n; ++i) {
    if (table.Entry(i).moduleType == module_type::Main) {
      main = i;
      emit(i);
      break;
    }
  }
  for (int j = 1; j <= n; ++j) {
    if (calls(main, j) && !emitted[static_cast<std::size_t>(j)]) emit(j);
  }
  // The emitted flags make the result hold each position once, even when modules call themselves
  // or each other. If 2 is main and calls 4, 4 calls 1, and nothing calls 3, the order is 2, 4, 1,
  // 3.
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (calls(i, j) && !emitted[static_cast<std::size_t>(j)]) emit(j);
    }
  }
  for (int i = 1; i <= n; ++i) {
    if (!emitted[static_cast<std::size_t>(i)]) emit(i);
  }
  return order;
}

std::string GenerateProgramSource(BuilderState& state) {
  // This changes the caller's table. It must run first, since the count it returns bounds the
  // positions that are ordered and written.
  const int n = CompactModuleTable(state.modules);
  std::string out;
  // Only a starting size to save reallocations; a longer text still grows the string.
  out.reserve(static_cast<std::size_t>(n) * 16384);
  for (int k : EmissionOrder(state.modules, n)) GenerateModuleSource(state.modules.Record(k), state, out);
  return out;
}

}  // namespace builder
