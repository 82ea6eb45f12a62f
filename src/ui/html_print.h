#pragma once

class QPrinter;
class QTextDocument;

namespace vantorel::ui {

// A4 in landscape with 10 mm margins, as the printable HTML files of the
// program ask in their page rule, which Qt's HTML reader does not take. Set
// before the print dialog, so that the user may still choose another.
void Set_Html_Page(QPrinter& printer);

// Prints the document into the printer's margins (Qt adds 2 cm of its own to
// a document without a page size).
void Print_Html(QTextDocument& document, QPrinter& printer);

} // namespace vantorel::ui
