// What the overlays need of the main interface component: the component they cover is the one
// that implements this, and through it the preferences overlay finds the welcome overlay and the
// import overlay the toolbar whose Harmonize button it sets pulsing.
#pragma once

class CtvrJCantorelTopToolbar;
class CtvrJCantorelWelcomeOverlay;

class CtvrJCantorelOverlayHost
{
public:
    virtual ~CtvrJCantorelOverlayHost() = default;

    // Either may be null.
    virtual CtvrJCantorelWelcomeOverlay* getWelcomeOverlay() = 0;
    virtual CtvrJCantorelTopToolbar* getTopToolbar() = 0;
};
