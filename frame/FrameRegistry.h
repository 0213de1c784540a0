#pragma once

namespace frame {

// Registers the start-up root, the screen pieces, the full-screen panels of the frame and the
// start screen with the layout loader, and the operations their buttons bind to.
void RegisterFrameComponents();

}  // namespace frame
