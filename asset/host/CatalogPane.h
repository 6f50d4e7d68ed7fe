#pragma once

// 工具 → 设备目录 of the card window: shows or hides the catalogue pane on
// the left of the card. The card listens to the pane: a chosen node narrows
// the card to the node's records ("Include" when the node has one, else
// "Equal"); another catalogue, or a node without a condition, shows all of
// them again.

class CCardWindow;

namespace AssetHost {

void InstallCatalogPane(CCardWindow& card);

}  // namespace AssetHost
