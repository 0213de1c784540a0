/*
 * Tells PanelAdapterBase which way to shift a panel, if at all.
 */
#pragma once

namespace frame {

enum class PanelType { TITLE = 0, MAIN = 1, BOTTOM = 2 };

}  // namespace frame
