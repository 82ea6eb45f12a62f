// The access window with the files integrators write by hand: it never loses
// or locks a rule without saying so, and every showing starts at row 1.
#include "image/bank.h"
#include "image/left_out.h"
#include "ui/TFNMEA_0183_Set_Access2.h"
#include "ui/TFParGen.h"
#include "ui/grid/grid_view.h"
#include "ui_test_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace vantorel;
using namespace vantorel::ui;

namespace {

// One RS232 row with Index 1. Without a field, XDR gets the transducer-type field and any other
// sentence the water-temperature unit field, both character fields.
std::string Rule_Row(const char* sentence, int position, const char* field = nullptr) {
    const std::string data_field = field != nullptr ? field
                                   : std::string(sentence) == "XDR"
                                       ? "Transducer type [character]"
                                       : "Water temperature, Unit [character]";
    return std::string("<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"") + sentence +
           "\" Index=\"1\" DataField=\"" + data_field +
           "\" PortOperation=\"None\" SwapAll=\"N\" Swap16=\"N\" Position=\"" +
           std::to_string(position) + "\" Mnemonic=\"\"/>";
}

// Wraps the rows in the listener element, in the order given.
std::string Access_File(const std::vector<std::string>& rows) {
    std::string text = "<NMEA_0183><NMEA_Listener>";
    for (const std::string& row : rows)
        text += row;
    return text + "</NMEA_Listener></NMEA_0183>";
}

// Looks the button up by object name and clicks it, which emits its signal at once, so the dialogs
// the click raises are recorded by the time it returns.
void Click(QWidget& window, const char* button) {
    window.findChild<QPushButton*>(button)->click();
}

} // namespace

class Access_Window_Test : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Test_App> app;

    void Write_Access(const std::string& text) {
        app->home.Write("PROJECTS/Ship1/NMEA_0183_Set_Access.xml", text);
    }
    std::string Saved() const { return test::Read_All(app->ws.File_NMEA_Access); }

private slots:
    void init() {
        app = std::make_unique<test::Test_App>();
        app->Open_Conf("Ship1");
    }

    void a_file_longer_than_the_table_is_announced_and_asked_about() {
        std::vector<std::string> rows;
        // 150 rules at positions 0, 2, ..., 298, half again as many as the table's 100 rows.
        for (int i = 0; i < 150; ++i)
            rows.push_back(Rule_Row("MTW", 2 * i));
        Write_Access(Access_File(rows));
        const std::string before = Saved();

        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        // The warning is raised when the window is shown, before any button is pressed.
        QCOMPARE(app->dialogs.Texts(Box_Kind::Warning),
                 std::vector<std::string>{
                     "The file holds 150 rules, more than the 100 rows of this table. Only the "
                     "first 100 are shown, and OK keeps only these."});

        app->dialogs.Script(Answer::No);
        Click(w, "Btn_OK");
        // OK asks before dropping rules 101-150; No answers it.
        QCOMPARE(app->dialogs.Texts(Box_Kind::Confirm),
                 std::vector<std::string>{"The file held 150 rules and OK writes 100. Write the "
                                          "file and lose the others?"});
        // The question's default button is No.
        QVERIFY(app->dialogs.Boxes().back().Default_No);
        QVERIFY(w.isVisible());
        QCOMPARE(Saved(), before);

        app->dialogs.Script(Answer::Yes);
        Click(w, "Btn_OK");
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Reloads the written file to confirm that exactly the first 100 rules were kept.
        Access_Table saved;
        saved.Load(app->ws.File_NMEA_Access, app->ws.File_ParGen);
        QCOMPARE(saved.File_Rule_Count(), 100);
    }

    // A rule that passes the checks but will not reach the image is named
    // before the file is written; No keeps the window with the edits.
    void an_empty_channel_is_asked_about_on_ok() {
        app->home.Write("PROJECTS/Ship1/ParGen.xml",
                        "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE></Par_Gen>");
        Write_Access(Access_File({Rule_Row("MTW", 0)}));
        const std::string before = Saved();
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        // Only row 1's channel cell is cleared, and its sentence stays, so the row still passes
        // the window's own checks.
        w.Table().Grid().Set_Text(1, Col_Serial_Channel, "");
        app->dialogs.Script(Answer::No);
        Click(w, "Btn_OK");
        QCOMPARE(app->dialogs.Texts(Box_Kind::Confirm),
                 std::vector<std::string>{
                     "These rules will not reach the device:\nrow 1: no serial channel; the rule "
                     "will not reach the device\n\nWrite the file anyway?"});
        QVERIFY(app->dialogs.Boxes().back().Default_No);
        QVERIFY(w.isVisible());
        // The edits survive No: row 1 still holds its rule.
        QCOMPARE(w.Table().Grid().Text(1, Col_Sentence), "MTW");
        QCOMPARE(Saved(), before);

        app->dialogs.Script(Answer::Yes);
        Click(w, "Btn_OK");
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Yes writes the empty channel as it stands.
        QVERIFY(Saved().find("Serial_Channel=\"\"") != std::string::npos);
    }

    // A swap mark written by hand in lower case swaps in the image: the window
    // ticks it, and OK keeps the swap.
    void a_lower_case_swap_mark_is_shown_and_saved_as_the_image_takes_it() {
        app->home.Write("PROJECTS/Ship1/ParGen.xml",
                        "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE></Par_Gen>");
        std::string row = Rule_Row("MTW", 0);
        // 11 is the length of `SwapAll="N"`, which is replaced by the hand-written lower-case
        // mark.
        row.replace(row.find("SwapAll=\"N\""), 11, "SwapAll=\"y\"");
        Write_Access(Access_File({row}));
        // Compiled from the hand-written file before the window touches it; after OK, the file
        // holds `Y` and the compiled image is equal byte for byte, so the rewrite changes only the
        // spelling.
        const bank::Image before = Compile_Bank(app->ws).image;
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        QVERIFY(w.Table().Grid().Checked(1, Col_SwapAll));
        Click(w, "Btn_OK");
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(Saved().find("SwapAll=\"Y\"") != std::string::npos);
        QVERIFY(Compile_Bank(app->ws).image == before);
    }

    // The shipped example saves no RS485 key: Set Communication shows the
    // lines ticked and marks them unsaved, and the access window and the
    // compiler give a rule on RS485 1 that same cause.
    void an_unsaved_serial_line_is_named_alike_in_every_window() {
        const std::filesystem::path example = VANTOREL_SOURCE_DIR "/examples/Ship1";
        for (const char* name : {"ParGen.xml", "NMEA_0183_Set_Access.xml"})
            app->home.Write(std::string("PROJECTS/Ship1/") + name, test::Read_All(example / name));
        std::string rows = test::Read_All(app->ws.File_NMEA_Access);
        // Adds an RS485 rule at position 200 before the closing tag; after the example's rules it
        // becomes row 5 in the messages below.
        rows.insert(rows.find("</NMEA_Listener>"),
                    "<row Enable=\"Y\" Serial_Channel=\"RS485 / RS422\" Sentence=\"MTW\" "
                    "Index=\"\" DataField=\"Water temperature, Unit [character]\" "
                    "PortOperation=\"None\" SwapAll=\"N\" Swap16=\"N\" Position=\"200\" "
                    "Mnemonic=\"\"/>");
        Write_Access(rows);
        // The same sentence must appear in the access window's question and in the compiler's
        // left-out list.
        const std::string cause =
            "serial channel RS485 / RS422 was never saved in Set Communication, which shows it "
            "ticked: the device gets this line off until you press OK there";

        TFParGen settings(app->ctx);
        settings.show();
        for (const char* box : {"CB_RS485_1_Enable", "CB_RS485_2_Enable"}) {
            const QCheckBox* b = settings.findChild<QCheckBox*>(box);
            QVERIFY(b->isChecked());
            QVERIFY(b->toolTip().endsWith(
                "not saved yet: the device gets this line off until you press OK"));
        }
        // RS232 carries no such note.
        QVERIFY(!settings.findChild<QCheckBox*>("CB_RS232_Enable")->toolTip().contains("saved"));

        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        app->dialogs.Script(Answer::No);
        Click(w, "Btn_OK");
        QVERIFY(app->dialogs.Texts(Box_Kind::Confirm).back().find("row 5: " + cause) !=
                std::string::npos);
        // Reject closes without writing, so the compile below reads the files as the test wrote
        // them.
        w.reject();

        const Bank_Result bank = Compile_Bank(app->ws);
        // Left_Out_Lines appends "; the rule will not reach the device" and a newline to each
        // cause.
        QCOMPARE(Left_Out_Lines(app->texts, bank.left_out),
                 "row 5: " + cause + "; the rule will not reach the device\n");

        // OK in Set Communication saves the keys, and the rule then reaches the image.
        settings.findChild<QPushButton*>("Btn_OK")->click();
        // Once the keys are saved, all five rules are accepted.
        QCOMPARE(Compile_Bank(app->ws).accepted, 5);
        TFParGen again(app->ctx);
        again.show();
        // A fresh settings window no longer marks the line.
        QVERIFY(!again.findChild<QCheckBox*>("CB_RS485_1_Enable")->toolTip().contains("saved"));
    }

    // A baud rate the list does not hold goes to the device as it stands; the
    // list marks it until OK saves the one it shows.
    void a_baud_rate_off_the_list_is_marked_in_set_communication() {
        app->home.Write("PROJECTS/Ship1/ParGen.xml",
                        "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE>"
                        "<RS232_BAUDRATE>9601</RS232_BAUDRATE></Par_Gen>");
        TFParGen w(app->ctx);
        w.show();
        const QComboBox* baud = w.findChild<QComboBox*>("CB_RS232_Baud");
        // 9601 is not in the list, so the combo box shows the default 4800 while the file's value
        // stays in effect.
        QCOMPARE(baud->currentText(), "4800");
        QVERIFY(baud->toolTip().endsWith("the file holds the baud rate 9601, which the device "
                                         "gets until you press OK; the list shows its default"));
        // Only the RS232 box carries the note.
        QVERIFY(!w.findChild<QComboBox*>("CB_RS485_1_Baud")->toolTip().contains("9601"));
        // Picking any listed entry drops the note.
        w.findChild<QComboBox*>("CB_RS232_Baud")->setCurrentIndex(3);
        QVERIFY(!baud->toolTip().contains("9601"));
    }

    // Delete Row 1, Insert Row at row 1, OK: the empty row would end the table.
    void an_inserted_row_left_empty_is_asked_about_and_no_keeps_the_rules() {
        app->home.Write("PROJECTS/Ship1/ParGen.xml",
                        "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE></Par_Gen>");
        Write_Access(Access_File({Rule_Row("MTW", 0), Rule_Row("MTW", 2), Rule_Row("MTW", 4)}));
        const std::string before = Saved();
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        auto* grid = w.findChild<Grid_View*>("ASG");
        grid->setCurrentIndex(grid->Model().Cell_Index(1, Col_Sentence));
        // Deletes the rule at row 1; the recorder's answer lets the deletion go ahead.
        Click(w, "Btn_DelRow");
        QVERIFY(app->dialogs.Boxes().back().Default_No); // the deletion question too
        // Inserting at the current row 1 puts an empty row on top and pushes the remaining two
        // rules to rows 2 and 3.
        Click(w, "Btn_InsRow");
        // Drops the deletion question, so the comparison below sees only OK's question.
        app->dialogs.Clear();
        app->dialogs.Script(Answer::No);
        Click(w, "Btn_OK");
        QCOMPARE(app->dialogs.Texts(Box_Kind::Confirm),
                 std::vector<std::string>{"Row 1 is empty, so the rules below it in rows 2, 3 will "
                                          "not be saved.\n\nWrite the file anyway?"});
        QVERIFY(app->dialogs.Boxes().back().Default_No);
        QVERIFY(w.isVisible());
        QCOMPARE(Saved(), before);
        Access_Table saved;
        saved.Load(app->ws.File_NMEA_Access, app->ws.File_ParGen);
        // The file still holds all three original rules.
        QCOMPARE(saved.Rule_Count(), 3);
    }

    void a_row_whose_sentence_was_not_recognised_stops_ok() {
        // Row 3's sentence in lower case is not recognised, unlike the lower-case swap mark, and
        // OK stops with an error naming that row.
        Write_Access(Access_File({Rule_Row("MTW", 0), Rule_Row("MTW", 2), Rule_Row("mtw", 4),
                                  Rule_Row("MTW", 6), Rule_Row("MTW", 8)}));
        const std::string before = Saved();
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        Click(w, "Btn_OK");
        QCOMPARE(app->dialogs.Texts(Box_Kind::Error),
                 std::vector<std::string>{"Error row 3!! Sentence Must be Selected"});
        QVERIFY(w.isVisible());
        QCOMPARE(Saved(), before);
    }

    void index_cells_follow_their_rule_through_the_row_buttons() {
        Write_Access(Access_File({Rule_Row("MTW", 0), Rule_Row("XDR", 2)}));
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        auto* grid = w.findChild<Grid_View*>("ASG");
        // Reads the model's editable flag for the Index column. XDR rows are expected to be
        // editable, and empty rows are not.
        const auto index_editable = [grid](int row) {
            return bool(grid->Model().flags(grid->Model().Cell_Index(row, Col_Index)) &
                        Qt::ItemIsEditable);
        };
        QVERIFY(index_editable(2));

        grid->setCurrentIndex(grid->Model().Cell_Index(1, Col_Sentence));
        // Deleting row 1 moves XDR up to row 1, and the editable flag moves with it.
        Click(w, "Btn_DelRow"); // the recorder answers Yes
        QCOMPARE(w.Table().Grid().Text(1, Col_Sentence), "XDR");
        QVERIFY(index_editable(1));
        QVERIFY(!index_editable(2));

        // The current row is still 1, so the empty row is inserted there and XDR goes down to row
        // 2.
        Click(w, "Btn_InsRow");
        QCOMPARE(w.Table().Grid().Text(2, Col_Sentence), "XDR");
        QVERIFY(!index_editable(1));
        QVERIFY(index_editable(2));

        grid->setCurrentIndex(grid->Model().Cell_Index(2, Col_Sentence));
        // Copying row 2 and pasting it into the empty row 5 makes row 5's Index cell editable too.
        Click(w, "Btn_CopyRow");
        grid->setCurrentIndex(grid->Model().Cell_Index(5, Col_Sentence));
        Click(w, "Btn_PasteRow");
        QVERIFY(index_editable(5));
    }

    void every_showing_starts_at_row_one_with_nothing_selected() {
        std::vector<std::string> rows;
        for (int i = 0; i < 3; ++i)
            rows.push_back(Rule_Row("MTW", 2 * i));
        Write_Access(Access_File(rows));
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        auto* grid = w.findChild<Grid_View*>("ASG");
        // Row 90 exists even with three rules, since the table has 100 rows; the last column and
        // row force both scroll offsets away from zero.
        grid->setCurrentIndex(grid->Model().Cell_Index(90, Col_Mnemonic));
        grid->scrollTo(grid->currentIndex());
        QVERIFY(grid->verticalScrollBar()->value() > 0);
        QVERIFY(grid->selectionModel()->hasSelection());
        // Reject hides the window without destroying it, so the same widget is shown again below.
        w.reject();

        w.show();
        // The second showing resets both scroll bars, clears the selection and puts the current
        // row back to 1.
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        QCOMPARE(grid->horizontalScrollBar()->value(), 0);
        QVERIFY(!grid->selectionModel()->hasSelection());
        QCOMPARE(w.Table().Grid().Current_Row(), 1);
    }
};

QTEST_MAIN(Access_Window_Test)
#include "access_window.moc"
