#pragma once
// The dialog that shows the plan of a copy or a rename before anything is touched: a table of
// every row's file, its new name and what will happen to it, a line counting each kind, and Run
// and Cancel (Run is the default button).

#include <QWidget>
#include <string>
#include <vector>

#include "core/CopyPlan.h"

// Shows `plan` under `caption`, modal over `parent`. True when the user pressed Run.
bool ShowPlanDialog(QWidget* parent, const std::string& caption,
                    const std::vector<core::TPlanRow>& plan);
