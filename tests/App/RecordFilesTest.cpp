// The customer and inspector record files: exact bytes, round trips of
// Japanese text and commas, short, long and missing files, the date line.
#include <cstring>
#include <string>

#include "CsvData.h"
#include "CustomerInfoDialog.h"
#include "MachineInfoDialog.h"
#include "MainWindow.h"
#include "ProgramFixture.h"
#include "Utf8.h"

namespace {

// Checks the customer and inspector record files without showing a dialog, by calling the dialogs'
// load and save functions directly. These work on the record held by the window's CsvData, so a
// test puts a record there, saves or loads a file in its own temporary directory, and compares
// bytes or fields. The sample records start zeroed and fill only what a file can carry, which lets
// a round trip be compared byte by byte. The last test calls the date parser alone and needs no
// window.
CsvData::CustomerInfoParameter sampleCustomer()
{
    CsvData::CustomerInfoParameter record = {};
    wcscpy(record.customerName, L"株式会社テスト, 本社");
    wcscpy(record.plantName, L"第一発電所");
    wcscpy(record.plantAddress, L"東京都千代田区1-2-3, 4階");
    record.outputKw = 1500;
    record.panelCount = 987654321;
    wcscpy(record.panelModel, L"PV-300,A");
    wcscpy(record.panelMaker, L"太陽パネル工業");
    wcscpy(record.weather, L"曇り");
    wcscpy(record.flightOperator, L"山田 太郎");
    wcscpy(record.monitor, L"佐藤　花子");
    record.installDate.wYear = 2019;
    record.installDate.wMonth = 4;
    record.installDate.wDay = 1;
    return record;
}

// machineInfoFields yields pointers to the record's texts, so copying through them fills the
// record itself. The values stand in the order of the file's lines.
CsvData::MachineInfoParameter sampleMachine()
{
    CsvData::MachineInfoParameter record = {};
    wchar_t* fields[kMachineFieldCount];
    machineInfoFields(record, fields);
    const wchar_t* values[kMachineFieldCount] = {L"点検 株式会社", L"大阪府大阪市, 北区", L"Matrice 210", L"SN,0042",
                                                 L"2018",          L"赤外線カメラ X", L"C-77",        L"2017年"};
    for (int i = 0; i < kMachineFieldCount; ++i)
        wcscpy(fields[i], values[i]);
    return record;
}

// Compares every byte, including those behind each text's end and the unused time members of the
// date. It holds only if both records had these zeroed, so a load must not leave remains of an
// earlier text.
bool sameCustomer(const CsvData::CustomerInfoParameter& a, const CsvData::CustomerInfoParameter& b)
{
    return memcmp(&a, &b, sizeof(a)) == 0;
}

}  // namespace

class RecordFileTest : public ProgramTest {
protected:
    CsvData* data() { return window->getCsvData(); }
    TempDir files{L"records"};
};

TEST_F(RecordFileTest, CustomerFileIsElevenUtf8LinesWithTheDateWithoutLeadingZeros)
{
    CsvData::CustomerInfoParameter record = sampleCustomer();
    data()->setCustomerInfoParameter(&record);
    std::wstring path = files.file(L"CustomerInfo.csv");
    ASSERT_TRUE(CustomerInfoDialog::saveCustomerInfo(path.c_str()));
    // Each field has its own line, so commas go out without quotes, and 1 April is written as 4/1
    // without padding.
    EXPECT_EQ(readFileBytes(path),
              "株式会社テスト, 本社\r\n第一発電所\r\n東京都千代田区1-2-3, 4階\r\n1500\r\n987654321\r\nPV-300,A\r\n"
              "太陽パネル工業\r\n曇り\r\n山田 太郎\r\n佐藤　花子\r\n2019/4/1\r\n");

    // Blanking the record first makes sure that the values compared below come from the file.
    CsvData::CustomerInfoParameter empty = {};
    data()->setCustomerInfoParameter(&empty);
    ASSERT_TRUE(CustomerInfoDialog::loadCustomerInfo(path.c_str()));
    EXPECT_TRUE(sameCustomer(*data()->getCustomerInfoParameter(), record));
}

TEST_F(RecordFileTest, InspectorFileIsEightUtf8LinesAndReadsBack)
{
    CsvData::MachineInfoParameter record = sampleMachine();
    data()->setMachineInfoParameter(&record);
    std::wstring path = files.file(L"MachineInfo.csv");
    ASSERT_TRUE(MachineInfoDialog::saveMachineInfo(path.c_str()));
    EXPECT_EQ(readFileBytes(path), "点検 株式会社\r\n大阪府大阪市, 北区\r\nMatrice 210\r\nSN,0042\r\n2018\r\n"
                                   "赤外線カメラ X\r\nC-77\r\n2017年\r\n");

    CsvData::MachineInfoParameter empty = {};
    data()->setMachineInfoParameter(&empty);
    ASSERT_TRUE(MachineInfoDialog::loadMachineInfo(path.c_str()));
    EXPECT_EQ(memcmp(data()->getMachineInfoParameter(), &record, sizeof(record)), 0);
}

TEST_F(RecordFileTest, AShortFileFillsItsFieldsAndLeavesTheRestEmpty)
{
    // The record starts out full so that the empty fields below show that a load replaces the
    // whole record and does not merge the file into it.
    CsvData::CustomerInfoParameter record = sampleCustomer();
    data()->setCustomerInfoParameter(&record);
    std::wstring path = files.file(L"short.csv");
    ASSERT_TRUE(writeFileBytes(path, "顧客\n発電所\n住所\n"));
    ASSERT_TRUE(CustomerInfoDialog::loadCustomerInfo(path.c_str()));
    const CsvData::CustomerInfoParameter& loaded = *data()->getCustomerInfoParameter();
    EXPECT_STREQ(loaded.customerName, L"顧客");
    EXPECT_STREQ(loaded.plantName, L"発電所");
    EXPECT_STREQ(loaded.plantAddress, L"住所");
    EXPECT_EQ(loaded.outputKw, 0);
    EXPECT_EQ(loaded.panelCount, 0);
    EXPECT_STREQ(loaded.panelModel, L"");
    EXPECT_STREQ(loaded.monitor, L"");
    EXPECT_EQ(loaded.installDate.wYear, 0);
}

TEST_F(RecordFileTest, ALongLineStaysOneFieldCutTo199CharactersAndAMarkIsNoText)
{
    std::string longName;
    // The line is made long in bytes as well as characters: 300 characters of 3 bytes each.
    for (int i = 0; i < 300; ++i)
        longName += "長";  // 900 bytes
    std::wstring path = files.file(L"long.csv");
    // Starts with the UTF-8 byte order mark, which must not become part of the name. The fourth
    // and fifth lines are number fields: 12abc reads as 12 and x as 0.
    ASSERT_TRUE(writeFileBytes(path, "\xEF\xBB\xBF" + longName + "\r\n発電所\r\n住所\r\n12abc\r\nx\r\n"));
    ASSERT_TRUE(CustomerInfoDialog::loadCustomerInfo(path.c_str()));
    const CsvData::CustomerInfoParameter& loaded = *data()->getCustomerInfoParameter();
    // The 101 characters beyond the limit are dropped; they must not spill into the plant name,
    // which is checked next.
    EXPECT_EQ(std::wstring(loaded.customerName), std::wstring(199, L'長'));
    EXPECT_STREQ(loaded.plantName, L"発電所");
    EXPECT_STREQ(loaded.plantAddress, L"住所");
    EXPECT_EQ(loaded.outputKw, 12);
    EXPECT_EQ(loaded.panelCount, 0);

    ASSERT_TRUE(writeFileBytes(path, "\xEF\xBB\xBFname\n"));
    ASSERT_TRUE(MachineInfoDialog::loadMachineInfo(path.c_str()));
    EXPECT_STREQ(data()->getMachineInfoParameter()->inspectorName, L"name");
}

// A text at the record's limit of 199 wide characters ending in a surrogate
// pair reads back whole; one a unit longer, whose pair lies across the
// limit, is cut before the pair. The half pair kept before was saved as
// U+FFFD over the character.
TEST_F(RecordFileTest, ATextIsCutBeforeASurrogatePairAcrossItsLimitAndComesBackSo)
{
    // The last character takes two wide units, so with a kTextSize of 200 this is 197 + 2 = 199
    // units, which just leaves room for the terminator.
    const std::wstring atLimit = std::wstring(CsvData::kTextSize - 3, L'\x3042') + L"\U00020BB7";
    // Here it is 198 + 2 = 200 units. Cutting at 199 would keep half of the pair, so only the 198
    // units before it may remain.
    const std::wstring pastLimit = std::wstring(CsvData::kTextSize - 2, L'\x3042') + L"\U00020BB7";
    const std::wstring cut = std::wstring(CsvData::kTextSize - 2, L'\x3042');
    const std::wstring path = files.file(L"texts.csv");
    std::string fileText;
    // The first two lines, one at the limit and one past it, are the ones compared. The same file
    // serves both records, though the customer record reads the fourth and fifth lines as numbers.
    for (const std::wstring* line : {&atLimit, &pastLimit, &atLimit, &atLimit, &atLimit, &pastLimit})
        fileText += utf8(*line) + "\n";
    ASSERT_TRUE(writeFileBytes(path, fileText));
    for (bool inspector : {false, true}) {
        SCOPED_TRACE(inspector ? "inspector" : "customer");
        const std::wstring saved = files.file(inspector ? L"MachineInfo.csv" : L"CustomerInfo.csv");
        // Read, saved and read again: the same texts, and no U+FFFD in the file.
        for (const std::wstring& from : {path, saved}) {
            // The first pass reads the prepared file and the second the file saved at the end of
            // the first, so the save has to stay inside the loop.
            ASSERT_TRUE(inspector ? MachineInfoDialog::loadMachineInfo(from.c_str())
                                  : CustomerInfoDialog::loadCustomerInfo(from.c_str()));
            const wchar_t* first = inspector ? data()->getMachineInfoParameter()->inspectorName
                                             : data()->getCustomerInfoParameter()->customerName;
            const wchar_t* second = inspector ? data()->getMachineInfoParameter()->inspectorAddress
                                              : data()->getCustomerInfoParameter()->plantName;
            EXPECT_EQ(std::wstring(first), atLimit);
            EXPECT_EQ(std::wstring(second), cut);
            ASSERT_TRUE(inspector ? MachineInfoDialog::saveMachineInfo(saved.c_str())
                                  : CustomerInfoDialog::saveCustomerInfo(saved.c_str()));
            const std::string bytes = readFileBytes(saved);
            // These three bytes are U+FFFD in UTF-8, which a lone half of a pair would turn into
            // on conversion.
            EXPECT_EQ(bytes.find("\xEF\xBF\xBD"), std::string::npos);
            EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), utf8(atLimit));
        }
    }
}

TEST_F(RecordFileTest, AMissingFileLeavesTheRecordAndAFolderInTheWayFailsTheSave)
{
    CsvData::CustomerInfoParameter record = sampleCustomer();
    data()->setCustomerInfoParameter(&record);
    EXPECT_FALSE(CustomerInfoDialog::loadCustomerInfo(files.file(L"none.csv").c_str()));
    EXPECT_FALSE(MachineInfoDialog::loadMachineInfo(files.file(L"none.csv").c_str()));
    // A file that cannot be opened leaves the record as it was, whereas a short file empties the
    // fields it does not reach.
    EXPECT_TRUE(sameCustomer(*data()->getCustomerInfoParameter(), record));

    std::wstring blocked = files.file(L"blocked.csv");
    // A directory of that name cannot be opened as a file for writing, so both saves must return
    // false.
    ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
    EXPECT_FALSE(CustomerInfoDialog::saveCustomerInfo(blocked.c_str()));
    EXPECT_FALSE(MachineInfoDialog::saveMachineInfo(blocked.c_str()));
}

TEST(RecordDate, FieldsAreSeparatedBySlashes)
{
    // complete is the expected return value, which tells whether three parts were found, not
    // whether they form a real date: x/y/z gives true with zeros. An empty part counts, so
    // 2019//4/1 has month 0 and day 4, and a fourth part is ignored.
    struct Case {
        const char* text;
        bool complete;
        WORD year, month, day;
    } cases[] = {
        {"2019/4/1", true, 2019, 4, 1},   {"2019/04/01", true, 2019, 4, 1}, {"2019//4/1", true, 2019, 0, 4},
        {"2019/4", false, 2019, 4, 0},    {"", false, 0, 0, 0},             {"x/y/z", true, 0, 0, 0},
        {"2020/12/31/9", true, 2020, 12, 31},
    };
    for (const Case& c : cases) {
        SYSTEMTIME date = {};
        // An hour set beforehand shows that the parser writes only the year, month and day and
        // leaves the other members alone.
        date.wHour = 7;
        EXPECT_EQ(CustomerInfoDialog::getParameterDate(c.text, &date), c.complete) << c.text;
        EXPECT_EQ(date.wYear, c.year) << c.text;
        EXPECT_EQ(date.wMonth, c.month) << c.text;
        EXPECT_EQ(date.wDay, c.day) << c.text;
        EXPECT_EQ(date.wHour, 7) << c.text;
    }
}
