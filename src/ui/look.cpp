#include "ui/look.h"

namespace vantorel::ui {

QString Style_Sheet() {
    return QStringLiteral("QWidget { background-color: rgb(248, 247, 237); color: rgb(51, 51, 51);"
                          " font-family: Verdana, 'DejaVu Sans'; font-size: 8pt; }"
                          "QPushButton:pressed { background-color: rgb(255, 128, 0); }");
}

} // namespace vantorel::ui
