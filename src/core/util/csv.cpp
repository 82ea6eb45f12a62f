#include "util/csv.h"

namespace vantorel {

namespace {

constexpr std::string_view Formula_Start = "=+-@";

std::string Cell(const std::string& cell) {
    const std::string text =
        !cell.empty() && Formula_Start.find(cell[0]) != std::string_view::npos ? "'" + cell : cell;
    if (text.find_first_of(";\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string Unguarded(std::string cell) {
    if (cell.size() > 1 && cell[0] == '\'' && Formula_Start.find(cell[1]) != std::string_view::npos)
        cell.erase(0, 1);
    return cell;
}

} // namespace

std::string Csv_Record(const std::vector<std::string>& cells) {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i)
        out += (i ? ";" : "") + Cell(cells[i]);
    return out + "\r\n";
}

std::vector<std::vector<std::string>> Parse_Csv(std::string_view bytes) {
    if (bytes.starts_with(Utf8_Bom))
        bytes.remove_prefix(Utf8_Bom.size());
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string cell;
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        any = true;
        if (quoted) {
            if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            record.push_back(Unguarded(std::move(cell)));
            cell.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            record.push_back(Unguarded(std::move(cell)));
            cell.clear();
            records.push_back(std::move(record));
            record.clear();
            any = false;
        } else {
            cell += c;
        }
    }
    if (any) {
        record.push_back(Unguarded(std::move(cell)));
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace vantorel
