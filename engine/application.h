#pragma once
// The application base: the three lifecycle events the host reports.

namespace eng {

/// The game as its hosts see it: started once, then sent to the background and back.
class Application {
public:
    virtual ~Application() = default;
    /// The drawing surface exists: set up and run the first scene. Returns true.
    virtual bool start() = 0;
    /// The app left the screen.
    virtual void enterBackground() = 0;
    /// The app came back.
    virtual void enterForeground() = 0;
};

} // namespace eng
