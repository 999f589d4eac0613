/*
 * Writes and reads the structure file in a scratch directory and checks the files, the table in
 * memory and the messages. MessageOf runs one call without a key to close its message and gives
 * the lines then in the box. Failures of the disk are switched on through the services' faults,
 * while pipes, sockets and links are real ones. A test that resets the state has to name its files
 * again with UseFiles before it reads or writes. Model takes a snapshot that shows whether a
 * refused or failed call changed the modules.
 */
#include "builder/structure_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "builder/record_format.h"
#include "tests/builder/disk_support.h"

using namespace builder;
using testing_support::Call;
using testing_support::DiskFixture;
using testing_support::PutModule;
using testing_support::ReadFile;
using testing_support::WriteFile;
using Lines = std::vector<std::string>;

namespace {

using StructureFile = DiskFixture;

std::string Bytes(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

TEST_F(StructureFile, WrittenTableReadsBackTheSame) {
  testing_support::LayOutDemo(state());
  UseFiles("NEW.STR", "NEW.FOR");
  WriteStructureFile();  // no file yet: no question, no message
  const std::string file = ReadFile(structurePath());
  // The file is just the records, one per module, with no header or trailer.
  ASSERT_EQ(file.size(), 2 * RecordSize);
  EXPECT_EQ(file, Bytes(EncodeStructure(state().modules, 2)));

  // Emptying the table first makes sure that what is found below came from the file.
  ResetBuilderState();
  UseFiles("NEW.STR", "NEW.FOR");
  ReadStructureFile();
  const auto& t = state().modules;
  EXPECT_EQ(t.Entry(1).name.str(), "DEMO");
  EXPECT_EQ(t.Entry(1).moduleType, 1);
  EXPECT_EQ(t.Entry(2).name.str(), "ADDV");
  EXPECT_TRUE(IsBlank(t.Entry(3).name));
  EXPECT_EQ(Bytes(EncodeStructure(t, 2)), file);
  // DEMO calls ADDV: index 1 stands for module 2.
  EXPECT_EQ(t.Record(1).calls[1], 1);
  EXPECT_EQ(host::PageText(machine, 0, 1, 43), screenBefore);
}

// Slot 3 is empty, so FOUR is the third record in the file. The table in memory is compacted too,
// and slot 4 ends up blank.
TEST_F(StructureFile, WritingClosesTheGaps) {
  PutModule(state(), 1, "ONE", 1);
  PutModule(state(), 2, "TWO", 2);
  PutModule(state(), 4, "FOUR", 2, "the fourth");
  WriteStructureFile();
  const std::string file = ReadFile(structurePath());
  ASSERT_EQ(file.size(), 3 * RecordSize);
  // The literal is split because F is a hexadecimal digit: written together, "\x04F" would be one
  // character. The file holds the name with length 4, although the entry in memory is padded to
  // six.
  EXPECT_EQ(file.substr(2 * RecordSize, 5), std::string("\x04"
                                                        "FOUR"));
  EXPECT_EQ(state().modules.Entry(3).name.str(), "FOUR  ");
  EXPECT_EQ(state().modules.Record(3).title.str(), "the fourth");
  EXPECT_TRUE(IsBlank(state().modules.Entry(4).name));
}

TEST_F(StructureFile, NoModulesGiveAnEmptyFileThatLoadsAsNoModules) {
  ClearAllModules();
  WriteStructureFile();
  // Tells an empty file from one that was not written at all.
  EXPECT_TRUE(host::Files().Exists(structurePath()));
  EXPECT_EQ(ReadFile(structurePath()), "");
  ResetBuilderState();
  UseFiles("NEW.STR", "NEW.FOR");
  ReadStructureFile();
  for (int i = 1; i <= state().modules.capacity; ++i) {
    EXPECT_TRUE(IsBlank(state().modules.Entry(i).name));
    EXPECT_NE(state().modules.Entry(i).moduleType, 1);
  }
}

TEST_F(StructureFile, OverwriteQuestion) {
  WriteFile(structurePath(), "old contents");
  // No key is queued, so the question stays on the screen and the old file is not touched yet.
  EXPECT_EQ(MessageOf(WriteStructureFile), (Lines{"NEW.STR Already Exists", "Shall I Overwrite? (<Y> or N)"}));
  EXPECT_EQ(host.bells(), 1);
  struct Case {
    std::uint16_t key;
    bool overwrites;
  } cases[] = {{pc::key::CharWord('n'), false},
               {pc::key::CharWord('N'), false},
               {pc::key::kEnter, true},
               {pc::key::CharWord('y'), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Put back for each case, because an earlier one may have overwritten it.
    WriteFile(structurePath(), "old contents");
    host.Keys({c.key});
    WriteStructureFile();
    EXPECT_EQ(host.KeysLeft(), 0u);
    EXPECT_EQ(ReadFile(structurePath()) == "old contents", !c.overwrites);
    // Enter counts as yes. An overwritten file holds the one module of the fixture's table, and
    // the old text is 12 bytes long.
    EXPECT_EQ(ReadFile(structurePath()).size(), c.overwrites ? RecordSize : 12u);
  }
}

TEST_F(StructureFile, AFailedWriteKeepsTheOldFileAndTheModel) {
  testing_support::LayOutDemo(state());
  UseFiles("NEW.STR", "NEW.FOR");
  // Writing compacts the table. Doing it before the snapshot leaves nothing to move, so a
  // difference in the model could come from the failure alone.
  CompactModuleTable();
  const std::string old(RecordSize, '\x07');
  const auto model = Model();
  struct Case {
    const char* what;
    testing_support::FileFaults faults;
  };
  testing_support::FileFaults fullAfterOneRecord, fullNow, commitFails;
  // The demo has two modules, so the space runs out at the second record.
  fullAfterOneRecord.diskSpace = RecordSize;
  fullNow.diskSpace = 0;
  // All the data can be written here, and the failure comes at the very end.
  commitFails.failCommit = true;
  const Case cases[] = {{"disk full after one record", fullAfterOneRecord},
                        {"disk already full", fullNow},
                        {"the file cannot be closed", commitFails}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(structurePath(), old);
    services.files.faults = c.faults;
    // Answers the overwrite question, so that MessageOf stops at the error message after it.
    Key('y');  // overwrite
    EXPECT_EQ(MessageOf(WriteStructureFile),
              // The box holds 35 characters of a line: the last words are cut.
              (Lines{"Disk Error in Writing NEW.STR", "Most Likely a Full Disk...  Hit Any"}));
    // The old contents survive even a write that failed halfway, because the new records go to a
    // temporary file first.
    EXPECT_EQ(ReadFile(structurePath()), old);
    EXPECT_EQ(dir.Names(), (Lines{"NEW.STR"}));  // the temporary file is gone
    EXPECT_EQ(Model(), model);
    // Closing the message goes back to the caller.
    services.files.faults = c.faults;
    // The y allows overwriting and Enter closes the error message. No key may be left over, which
    // shows that nothing else was asked.
    host.Keys({pc::key::CharWord('y'), pc::key::kEnter});
    WriteStructureFile();
    EXPECT_EQ(host.KeysLeft(), 0u);
    EXPECT_EQ(ReadFile(structurePath()), old);
  }
}

TEST_F(StructureFile, AFileThatCannotBeCreated) {
  UseFiles("missing/NEW.STR", "NEW.FOR");
  PutModule(state(), 3, "GAP", 2);  // would move on a compaction
  const auto model = Model();
  EXPECT_EQ(MessageOf(WriteStructureFile), (Lines{"Can Not Create missing/NEW.STR", "Hit Any Key to Continue"}));
  // The module is still in slot 3: when the file cannot be created, the table is not compacted
  // either.
  EXPECT_EQ(Model(), model);
}

TEST_F(StructureFile, APipeIsNotReplaced) {
  ASSERT_EQ(::mkfifo(structurePath().c_str(), 0644), 0);
  EXPECT_EQ(MessageOf(WriteStructureFile), (Lines{"NEW.STR Is Not a Regular File", "Hit Any Key to Continue"}));
  struct stat st {};
  ASSERT_EQ(::stat(structurePath().c_str(), &st), 0);
  // The name still belongs to the pipe and was not replaced by an ordinary file.
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(dir.Names(), (Lines{"NEW.STR"}));
}

TEST_F(StructureFile, ReadingAPipeADeviceOrASocketIsRefusedAsWritingIs) {
  PutModule(state(), 2, "KEEP", 2, "kept");
  const auto model = Model();
  // Named from the scratch directory, the current one: a link's relative
  // target is found beside it, and a socket's name stays short.
  const std::string fifo = "FIFO", socketPath = "SOCKET";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must be shorter than the array, so that a zero byte is left after it. The copy below
  // adds none itself and relies on the zeroed address.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  // Binding is what creates the socket's name in the directory.
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const struct {
    const char* what;
    std::string target;  // what NEW.STR links to
  } cases[] = {
      {"a FIFO without a writer", fifo},
      {"an endless device", "/dev/zero"},
      {"an empty device", "/dev/null"},
      {"a socket", socketPath},
  };
  // A plain read would wait for a writer at the FIFO and find no end in /dev/zero. /dev/null would
  // look like an empty structure file, which is valid and would clear the modules. The kind of
  // file therefore has to be checked before reading, and through the link.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    (void)::unlink(structurePath().c_str());
    ASSERT_EQ(::symlink(c.target.c_str(), structurePath().c_str()), 0);
    EXPECT_EQ(MessageOf(ReadStructureFile), (Lines{"NEW.STR Is Not a Regular File", "Hit Any Key to Continue"}));
    // KEEP is still in slot 2, so the refusal comes before the table is cleared.
    EXPECT_EQ(Model(), model);
  }
  // The FIFO by its own name, as well.
  UseFiles("FIFO", "NEW.FOR");
  EXPECT_EQ(MessageOf(ReadStructureFile), (Lines{"FIFO Is Not a Regular File", "Hit Any Key to Continue"}));
  EXPECT_EQ(Model(), model);
  ::close(listening);
}

TEST_F(StructureFile, ReadingAMissingFileChangesNothing) {
  PutModule(state(), 2, "KEEP", 2, "kept");
  const auto model = Model();
  EXPECT_EQ(MessageOf(ReadStructureFile), (Lines{"Can Not Find NEW.STR", "Hit Any Key to Continue"}));
  EXPECT_EQ(Model(), model);
  UseFiles("", "NEW.FOR");  // an empty name, and a directory, cannot be found either
  EXPECT_EQ(MessageOf(ReadStructureFile), (Lines{"Can Not Find", "Hit Any Key to Continue"}));
  UseFiles(".", "NEW.FOR");
  EXPECT_EQ(MessageOf(ReadStructureFile).at(0), "Can Not Find .");
  EXPECT_EQ(Model(), model);
}

// Builds count whole records named MOD1, MOD2 and so on, with the first as the main module.
std::string RecordFile(int count) {
  std::string bytes;
  for (int k = 1; k <= count; ++k) {
    ModuleRecord r;
    r.name = "MOD" + std::to_string(k);
    r.moduleType = k == 1 ? 1 : 2;
    std::vector<std::uint8_t> b(RecordSize);
    EncodeModuleRecord(r, RecordBytes(b.data(), RecordSize));
    bytes += std::string(b.begin(), b.end());
  }
  return bytes;
}

TEST_F(StructureFile, ACutLastRecordIsAReadingError) {
  WriteFile(structurePath(), RecordFile(2) + std::string(100, 'x'));
  EXPECT_EQ(MessageOf(ReadStructureFile), (Lines{"Disk Error in Reading NEW.STR", "Hit Any Key to Continue"}));
  // The error is reported, but the two complete records stay loaded.
  EXPECT_EQ(state().modules.Entry(1).name.str(), "MOD1");
  EXPECT_EQ(state().modules.Entry(2).name.str(), "MOD2");
  EXPECT_TRUE(IsBlank(state().modules.Entry(3).name));
}

TEST_F(StructureFile, RecordsBeyondCapacityAreIgnoredQuietly) {
  // One byte beyond nine records' worth makes room for a tenth, once the reset below has sized the
  // table again.
  SetMemoryBudget(MemoryReserve + 9 * RecordMemory + 1);
  ResetBuilderState();
  UseFiles("NEW.STR", "NEW.FOR");
  ASSERT_EQ(state().modules.capacity, 10);
  WriteFile(structurePath(), RecordFile(12));
  ReadStructureFile();  // no keys queued: a message would stop the test
  EXPECT_EQ(state().modules.Entry(10).name.str(), "MOD10");
  // Compacting returns the number of modules in use, here the full capacity.
  EXPECT_EQ(CompactModuleTable(), 10);
}

TEST_F(StructureFile, AFailedCloseAfterReadingIsReported) {
  WriteFile(structurePath(), RecordFile(3));
  services.files.faults.failReadClose = true;
  EXPECT_EQ(MessageOf(ReadStructureFile).at(0), "Disk Error in Reading NEW.STR");
  // By the time of the close the records are in the table, and they stay there despite the
  // message.
  EXPECT_EQ(state().modules.Entry(3).name.str(), "MOD3");
}

}  // namespace
