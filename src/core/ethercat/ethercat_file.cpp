/*
 * Reads and writes the variables file behind the two EtherCAT variable tables. Loading clears both
 * tables and copies each row element's attributes into columns by the names Text_Attributes lists.
 * It then recomputes the positions, so the Position and BitStart stored in the file are replaced.
 * Saving writes only the used Slave To Master rows.
 */
#include "ethercat/ethercat_file.h"

#include "util/xml.h"

#include <array>
#include <utility>

namespace vantorel {

namespace {

constexpr const char* Root_Name = "EtherCAT_Slave";
constexpr const char* Variables = "EtherCAT_Slave_Variables";
constexpr const char* StM_Section = "EtherCAT_Slave_To_Master";
constexpr const char* MtS_Section = "EtherCAT_Master_To_Slave";
constexpr const char* File_Version = "1.000";

// The text attributes after Enable and Type, in file order, with their column.
std::vector<std::pair<const char*, int>> Text_Attributes(bool slave_to_master) {
    const Var_Columns& vc = Var_Layout(slave_to_master);
    // When saving, the attributes are appended in this order after Enable and Type. Only Slave To
    // Master has InitValue.
    std::vector<std::pair<const char*, int>> attrs{{"Length", vc.Length}, {"Name", vc.Name}};
    if (slave_to_master)
        attrs.emplace_back("InitValue", vc.Init_Value);
    attrs.insert(
        attrs.end(),
        {{"Position", vc.Position}, {"BitStart", vc.Start_Bit}, {"Mnemonic", vc.Mnemonic}});
    return attrs;
}

void Read_Rows(pugi::xml_node section, Grid_Table& table, bool slave_to_master) {
    const Var_Columns& vc = Var_Layout(slave_to_master);
    const auto attrs = Text_Attributes(slave_to_master);
    int row = 0;
    for (pugi::xml_node node : section.children()) {
        // Only elements count as rows, so text and comments between them are skipped. Elements
        // past row 256 are ignored.
        if (node.type() != pugi::node_element)
            continue;
        if (++row > EtherCAT_Table_Rows)
            break;
        table.Set_Checked(row, vc.Enable,
                          std::string_view(node.attribute("Enable").value()) != "N");
        const std::string type = node.attribute("Type").value();
        table.Set_Text(row, vc.Type, type);
        // Sets the type's default length and editability first. The Length attribute copied next
        // overwrites the text, but a fixed type's read-only flag stays.
        VarSetLength(table, row, type);
        for (const auto& [name, col] : attrs)
            table.Set_Text(row, col, node.attribute(name).value());
    }
}

} // namespace

void Load_EtherCAT_Tables(const std::filesystem::path& path, TEtherCAT_Tables& tables) {
    const Xml_File file = Load_Xml_Or_Throw(path);
    Clear_Var_Table(tables.StM);
    Clear_Var_Table(tables.MtS);
    if (file.Parsed()) {
        // The first element, whatever its name: a declaration or comment in
        // front must not make the next save drop every row.
        const pugi::xml_node vars = file.doc.document_element().child(Variables);
        // A missing section gives an empty node with no children, so that table stays cleared.
        Read_Rows(vars.child(StM_Section), tables.StM, true);
        Read_Rows(vars.child(MtS_Section), tables.MtS, false);
    }
    // Positions always come from the loaded rows, not from the file.
    Calc_Position_Bit(tables.StM, true);
    Calc_Position_Bit(tables.MtS, false);
}

void Save_EtherCAT_Tables(const std::filesystem::path& path, const TEtherCAT_Tables& tables) {
    pugi::xml_document doc;
    pugi::xml_node vars = Start_Xml_Document(doc, Root_Name, File_Version).append_child(Variables);
    pugi::xml_node stm = vars.append_child(StM_Section);
    const Var_Columns& vc = StM_Columns;
    const auto attrs = Text_Attributes(true);
    const int rows = Used_Var_Rows(tables.StM);
    // Rows stop at the first empty Type, so rows after a gap are not saved.
    for (int r = 1; r <= rows; ++r) {
        pugi::xml_node row = stm.append_child("row");
        row.append_attribute("Enable").set_value(tables.StM.Checked(r, vc.Enable) ? "Y" : "N");
        row.append_attribute("Type").set_value(tables.StM.Text(r, vc.Type).c_str());
        for (const auto& [name, col] : attrs)
            row.append_attribute(name).set_value(tables.StM.Text(r, col).c_str());
    }
    // The Master To Slave element is written with no rows.
    vars.append_child(MtS_Section);
    Save_Xml(doc, path, Xml_Layout::Flat);
}

} // namespace vantorel
