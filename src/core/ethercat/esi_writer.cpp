/*
 * Renders the device description as ASCII text with CR LF line ends and saves it. ESI_Lines writes
 * a fixed vendor, group and device frame around a TESI_Data. It escapes the slave name and each
 * rule name through ESI_Escape and emits the output PDOs, then the input PDOs, through Add_Pdos.
 * Create_ESI_File loads the sources and writes them in one step. Save_ESI_File adds the extension
 * and the overwrite prompt in front of that.
 */
#include "ethercat/esi_writer.h"

#include "ethercat/esi_identity.h"
#include "util/codepage.h"
#include "util/file_io.h"

#include <array>
#include <cstdio>

namespace vantorel {

namespace {

constexpr int Text_Overwrite = 903;
constexpr std::size_t PDO_Entries = 16;

// Upper-case hexadecimal with at least the given number of digits.
std::string Hex(std::uint64_t value, int min_digits) {
    std::array<char, 24> buf{};
    // The * takes min_digits as the field width. Example: Hex(0x1600, 4) gives "1600", and
    // Hex(0x2F, 1) gives "2F".
    std::snprintf(buf.data(), buf.size(), "%0*llX", min_digits,
                  static_cast<unsigned long long>(value));
    return buf.data();
}

class Lines {
public:
    // A line indented by the given number of blanks.
    void Add(int indent, std::string_view text) {
        out_.append(static_cast<std::size_t>(indent), ' ');
        Raw(text);
    }
    void Raw(std::string_view text) {
        out_ += text;
        out_ += "\r\n";
    }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

// For each direction: the element tag, the sync manager number, the first PDO index, the PDO name
// prefix and the first entry index.
struct Pdo_Kind {
    const char* tag;
    const char* sm;
    unsigned pdo_index;
    const char* name;
    unsigned entry_index;
};

constexpr Pdo_Kind Rx_Pdo{"RxPdo", "2", 0x1600, "Outputs_", 0x7000};
constexpr Pdo_Kind Tx_Pdo{"TxPdo", "3", 0x1A00, "Inputs_", 0x6000};

// The rules in blocks of 16 entries, bit runs padded to whole bytes.
void Add_Pdos(Lines& l, const std::vector<TEtherCAT_Rule>& rules, const Pdo_Kind& kind) {
    const std::string close = std::string("</") + kind.tag + ">";
    // pdo counts the blocks opened so far. free_bits is the number of bits left in the byte a BIT
    // run is filling; it is not reset when a new block opens.
    int pdo = 0;
    int free_bits = 8;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const TEtherCAT_Rule& rule = rules[i];
        // Every 16th rule opens a block. Example: 20 output rules give PDO #x1600 "Outputs_000"
        // with 16 entries and #x1601 "Outputs_001" with 4.
        if (i % PDO_Entries == 0) {
            l.Add(8, std::string("<") + kind.tag + " Mandatory=\"true\" Fixed=\"true\" Sm=\"" +
                         kind.sm + "\">");
            l.Add(10, "<Index>#x" + Hex(kind.pdo_index + pdo, 4) + "</Index>");
            l.Add(10, "<Name>" + std::string(kind.name) + Three_Digits(pdo) + "</Name>");
            l.Add(0, "");
            ++pdo;
        }
        l.Add(10, "<Entry>");
        // Entry indices count through all rules, not per block, so the 17th output rule gets
        // #x7010.
        l.Add(12, "<Index>#x" + Hex(kind.entry_index + i, 4) + "</Index>");
        l.Add(12, "<SubIndex>0</SubIndex>");
        l.Add(12, "<BitLen>" + std::to_string(rule.Length) + "</BitLen>");
        l.Add(12, "<Name>" + ESI_Escape(rule.Name) + "</Name>");
        l.Add(12, "<DataType>" + rule.DataType + "</DataType>");
        l.Add(10, "</Entry>");
        l.Add(0, "");

        // Pads a BIT run that stops short of a byte. After three BITs free_bits is 5, so if there
        // is no next rule, or it is no BIT, a 5-bit entry with index #x0 fills the byte. A run of
        // exactly eight resets on its eighth bit and needs no padding.
        if (rule.DataType != "BIT") {
            free_bits = 8;
        } else if (--free_bits == 0) {
            free_bits = 8;
        } else if (i + 1 == rules.size() || rules[i + 1].DataType != "BIT") {
            // The padding entry is indented with tabs and does not count toward the 16 entries of
            // a block.
            l.Raw("\t\t\t\t\t<Entry>");
            l.Raw("\t\t\t\t\t\t<Index>#x0</Index>");
            l.Raw("\t\t\t\t\t\t<SubIndex>0</SubIndex>");
            l.Raw("\t\t\t\t\t\t<BitLen>" + std::to_string(free_bits) + "</BitLen>");
            l.Raw("\t\t\t\t\t</Entry>");
            l.Add(0, "");
            free_bits = 8;
        }
        // Closes a full block after its 16th entry, after any padding that followed it.
        if (i % PDO_Entries == PDO_Entries - 1)
            l.Add(8, close);
    }
    // A partly filled last block is closed here. An empty rule list writes no PDO at all.
    if (rules.size() % PDO_Entries != 0)
        l.Add(8, close);
}

void Append_Char_Ref(std::string& out, char32_t cp) {
    out += "&#x" + Hex(cp, 1) + ";";
}

} // namespace

std::string ESI_Escape(std::string_view text) {
    const std::string utf8 = Is_Valid_Utf8(text) ? std::string(text) : Cp1252_To_Utf8(text);
    std::string out;
    std::size_t pos = 0;
    char32_t cp = 0;
    // The loop also ends when Next_Code_Point returns false, and the rest of the text is left out.
    while (pos < utf8.size() && Next_Code_Point(utf8, pos, cp)) {
        // Printable ASCII other than the three escaped characters is copied as is. Tab, LF and CR
        // reach the last branch and become references: a tab is written as "&#x9;".
        if (cp == '&')
            out += "&amp;";
        else if (cp == '<')
            out += "&lt;";
        else if (cp == '>')
            out += "&gt;";
        else if (cp >= 0x20 && cp < 0x7F)
            out += static_cast<char>(cp);
        else if (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r')
            Append_Char_Ref(out, 0xFFFD); // not a character of XML 1.0
        else if (cp == 0xFFFE || cp == 0xFFFF)
            Append_Char_Ref(out, 0xFFFD);
        else
            Append_Char_Ref(out, cp);
    }
    return out;
}

std::string ESI_Lines(const TESI_Data& d) {
    const std::string image = std::string(esi::Image_Hex);
    const std::string group = std::string(esi::Group_Name);
    // The name is escaped once and reused in the Type element and both Name elements.
    const std::string name = ESI_Escape(d.Slave_Name);
    // The outputs follow three buffers of the inputs, each rounded up to 4 bytes.
    const std::int64_t outputs_start = 0x1000 + 4 * ((3 * d.Input_Bytes + 3) / 4);

    Lines l;
    l.Add(0, "<?xml version=\"1.0\"?>");
    l.Add(0, "<EtherCATInfo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
             "xsi:noNamespaceSchemaLocation=\"EtherCATInfo.xsd\" Version=\"1.6\">");
    l.Add(2, "<Vendor>");
    l.Add(4, "<Id>#x" + std::string(esi::Vendor_Id) + "</Id>");
    l.Add(4, "<Name>" + std::string(esi::Vendor_Name) + "</Name>");
    l.Add(4, "<ImageData16x14>" + image + "</ImageData16x14>");
    l.Add(2, "</Vendor>");
    l.Add(2, "<Descriptions>");
    l.Add(4, "<Groups>");
    l.Add(6, "<Group SortOrder=\"0\">");
    l.Add(8, "<Type>" + group + "</Type>");
    l.Add(8, "<Name LcId=\"1031\">" + group + "</Name>");
    l.Add(8, "<Name LcId=\"1033\">" + group + "</Name>");
    l.Add(8, "<ImageData16x14>" + image + "</ImageData16x14>");
    l.Add(6, "</Group>");
    l.Add(4, "</Groups>");
    l.Add(4, "<Devices>");
    l.Add(6, "<Device Physics=\"YY\">");
    l.Add(8, "<Type ProductCode=\"#x" + d.Product_Code + "\" RevisionNo=\"#x" +
                 Hex(static_cast<std::uint32_t>(d.Revision_Number), 2) + "\">" + name + "</Type>");
    l.Add(8, "<Name LcId=\"1033\">" + name + "</Name>");
    l.Add(8, "<Name LcId=\"1031\">" + name + "</Name>");
    l.Add(8, "<Info>");
    l.Add(10, "<StateMachine>");
    l.Add(12, "<Timeout>");
    l.Add(14, "<PreopTimeout>2000</PreopTimeout>");
    l.Add(14, "<SafeopOpTimeout>9000</SafeopOpTimeout>");
    l.Add(14, "<BackToInitTimeout>5000</BackToInitTimeout>");
    l.Add(14, "<BackToSafeopTimeout>200</BackToSafeopTimeout>");
    l.Add(12, "</Timeout>");
    l.Add(10, "</StateMachine>");
    l.Add(10, "<Mailbox>");
    l.Add(12, "<Timeout>");
    l.Add(14, "<RequestTimeout>100</RequestTimeout>");
    l.Add(14, "<ResponseTimeout>2000</ResponseTimeout>");
    l.Add(12, "</Timeout>");
    l.Add(10, "</Mailbox>");
    l.Add(10, "<IdentificationReg134>true</IdentificationReg134>");
    l.Add(8, "</Info>");
    l.Add(8, "<GroupType>" + group + "</GroupType>");
    l.Add(8, "<Fmmu>Outputs</Fmmu>");
    l.Add(8, "<Fmmu>Inputs</Fmmu>");
    l.Add(8, "<Sm MinSize=\"0\" MaxSize=\"0\" DefaultSize=\"0\" StartAddress=\"#x1FFF\" "
             "ControlByte=\"#x26\" Enable=\"0\">MBoxOut</Sm>");
    l.Add(8, "<Sm MinSize=\"0\" MaxSize=\"0\" DefaultSize=\"0\" StartAddress=\"#x1FFF\" "
             "ControlByte=\"#x22\" Enable=\"0\">MBoxIn</Sm>");
    // The outputs start past the tripled input size, rounded up to a multiple of 4. Example: 5
    // input bytes give 4 * ((15 + 3) / 4) = 16, so #x1010; no inputs give #x1000.
    l.Add(8, "<Sm StartAddress=\"#x" + Hex(static_cast<std::uint64_t>(outputs_start), 4) +
                 "\" ControlByte=\"#x64\" DefaultSize=\"1\" Enable=\"1\">Outputs</Sm>");
    l.Add(8, "<Sm StartAddress=\"#x1000\" ControlByte=\"#x20\" DefaultSize=\"1\" "
             "Enable=\"1\">Inputs</Sm>");
    // The output PDOs (Master To Slave rules) come before the input PDOs.
    Add_Pdos(l, d.Rx_Rules, Rx_Pdo);
    Add_Pdos(l, d.Tx_Rules, Tx_Pdo);
    l.Add(8, "<Mailbox DataLinkLayer=\"true\">");
    l.Add(10, "<EoE />");
    l.Add(10, "<CoE SdoInfo=\"true\" SegmentedSdo=\"true\" CompleteAccess=\"true\" />");
    l.Add(10, "<FoE />");
    l.Add(8, "</Mailbox>");
    l.Add(8, "<Dc>");
    // Two operating modes that differ only in name, description and AssignActivate.
    for (const auto& [op_name, desc, activate] :
         {std::array<const char*, 3>{"Synchron", "SM-Synchron", "#x0"},
          std::array<const char*, 3>{"DC", "DC-Synchron", "#x300"}}) {
        l.Add(10, "<OpMode>");
        l.Add(12, std::string("<Name>") + op_name + "</Name>");
        l.Add(12, std::string("<Desc>") + desc + "</Desc>");
        l.Add(12, std::string("<AssignActivate>") + activate + "</AssignActivate>");
        l.Add(12, "<CycleTimeSync0 Factor=\"1\">0</CycleTimeSync0>");
        l.Add(12, "<ShiftTimeSync0>0</ShiftTimeSync0>");
        l.Add(12, "<CycleTimeSync1 Factor=\"1\">0</CycleTimeSync1>");
        l.Add(10, "</OpMode>");
    }
    l.Add(8, "</Dc>");
    l.Add(8, "<Eeprom>");
    l.Add(10, "<ByteSize>2048</ByteSize>");
    // The node address text sits inside the config data, low byte first.
    l.Add(10, "<ConfigData>800F00CC8813ff00" + d.Node_Address_Text + "00800000</ConfigData>");
    l.Add(8, "</Eeprom>");
    l.Add(8, "<ImageData16x14>" + image + "</ImageData16x14>");
    l.Add(6, "</Device>");
    l.Add(4, "</Devices>");
    l.Add(2, "</Descriptions>");
    l.Add(0, "</EtherCATInfo>");
    return l.Take();
}

void Write_ESI_Lines(const TESI_Data& data, const std::filesystem::path& target) {
    Write_File_Atomic(target, ESI_Lines(data));
}

void Create_ESI_File(const Workspace& ws, const std::filesystem::path& target) {
    Write_ESI_Lines(Load_ESI_Sources(ws), target);
}

bool Save_ESI_File(const Workspace& ws, std::filesystem::path chosen, const UI_Texts_Table& texts,
                   Prompt& prompt) {
    if (!chosen.has_extension())
        chosen += ".xml";
    std::error_code ec;
    // With the error code, a failed existence check counts as no file, so no prompt is shown. A
    // declined prompt returns false before anything is read or written.
    if (std::filesystem::exists(chosen, ec) && !prompt.Confirm_Loss(texts[Text_Overwrite]))
        return false;
    // Errors from loading or writing propagate as exceptions, so true means the file was written.
    Create_ESI_File(ws, chosen);
    return true;
}

} // namespace vantorel
