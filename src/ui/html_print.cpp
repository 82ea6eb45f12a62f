/*
 * Sets the page of the program's HTML prints and prints a text document laid out to that page's
 * printable area.
 */
#include "ui/html_print.h"

#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>

namespace vantorel::ui {

void Set_Html_Page(QPrinter& printer) {
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

void Print_Html(QTextDocument& document, QPrinter& printer) {
    // The document lays out in the screen's units and the print scales it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96;
    document.setDocumentMargin(0);
    // Printable inches times screen dpi: the 277 by 190 mm area at 96 dpi gives a page of about
    // 1047 by 718.
    document.setPageSize(printer.pageRect(QPrinter::Inch).size() * dpi);
    document.print(&printer);
}

} // namespace vantorel::ui
