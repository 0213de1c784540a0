#pragma once

namespace challenges {

// Makes the calendar, selection and guide components and their button methods known to layouts.
void RegisterChallengeComponents();

}  // namespace challenges
