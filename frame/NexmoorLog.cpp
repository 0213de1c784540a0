/*
 * Passes finished lines to the engine log, one severity per method; the header's templates test
 * enabled before building a line.
 */
#include "frame/NexmoorLog.h"

#include "engine/Log.h"

namespace NexmoorFramework {

bool NexmoorLog::enabled = false;

void NexmoorLog::WriteInfo(const std::string& line) {
  engine::Log::Info(line);
}
void NexmoorLog::WriteWarning(const std::string& line) {
  engine::Log::Warning(line);
}
void NexmoorLog::WriteError(const std::string& line) {
  engine::Log::Error(line);
}

}  // namespace NexmoorFramework
