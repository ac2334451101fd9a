// Modal results of the dialogs (the values the message window uses too).
#pragma once

constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;

// Button modes of the object views.
constexpr int kViewModeConfirm = 0;  // "Выполнить" (OK) and "Прекратить" (Cancel)
constexpr int kViewModeClose = 3;    // "Закрыть" alone
