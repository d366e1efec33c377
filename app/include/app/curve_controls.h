// The plot menu's commands: cursors on the plot, freezing either measurer,
// hiding either curve (kept in the bench's settings) and the sound switch.
// Curve B's commands are off with a single measurer.
#pragma once

#include <QObject>

namespace ivora {

class ActionSet;
class BenchLoop;
class BenchSettings;
class IvcViewer;

class CurveControls : public QObject {
    Q_OBJECT

public:
    // Everything outlives the controls, which become the plot's child.
    CurveControls(const ActionSet& actions, BenchLoop& loop, BenchSettings& settings, IvcViewer& plot);
};

}  // namespace ivora
