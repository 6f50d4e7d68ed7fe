#pragma once

// The asset line's part of the print views: tables shown in the asset
// grid (CToolTipTableWnd with the asset cell editors), unit cells painted
// by name through one unit manager that is made on the first request and
// only when the database connection is there (else unit cells show their
// ids), print jobs run with the common module's script engine, and the
// window theme of "windowtheme.ini".

#include "asset/print/PelandroAssetExport.h"
#include "print/PrintHostServices.h"

namespace Pelandro {

// Installs the services for the rest of the process (AssetHost, once at
// start-up, after the connection settings are read).
PELANDRO_ASSET_API void InstallAssetPrintServices();

}  // namespace Pelandro
