// A real FFT object for one window length L and one zero-padding factor P (N = L * P).
// Made and destroyed through tvrfCreateFFT / tvrfDestroyFFT, so that the installed
// processor level decides the class.
#pragma once

class CtvrfFFT_If
{
public:
    // src: L samples; dst: N floats of packed spectrum. dst may be src when it holds N floats.
    virtual void forward (float* dst, const float* src) = 0;
    // src: a packed spectrum of N floats; dst: the first L samples times N (no 1/N scaling).
    virtual void inverse (float* dst, const float* src) = 0;
    virtual int initBackend() = 0;
    virtual int releaseBackend() = 0;
    virtual ~CtvrfFFT_If() = default;

    // Destroys the object through its own class, whichever level is installed now, and
    // nulls the handle; 5000003 for a null handle. Owners use this rather than
    // tvrfDestroyFFT, so a level change between creation and destruction cannot strand
    // their object.
    static int destroyOwn (CtvrfFFT_If** handle);

protected:
    CtvrfFFT_If() = default;
    CtvrfFFT_If (const CtvrfFFT_If&) = delete;
    CtvrfFFT_If& operator= (const CtvrfFFT_If&) = delete;
};
