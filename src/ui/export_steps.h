#pragma once

#include "ui/app_context.h"

namespace vantorel::ui {

class TFProfinetFileName;

// The steps of the sibling variants that export a side file of the open
// configuration through a save dialog.

// The objects map as CSV (".csv" added when missing; asks before replacing).
void PROFINET_Map(App_Context& ctx);

// The EtherCAT ESI device description.
void EtherCAT_ESI_File(App_Context& ctx);

// The GSDML file name window, then the folder for that name.
void PROFINET_XML(App_Context& ctx, TFProfinetFileName& window);

} // namespace vantorel::ui
