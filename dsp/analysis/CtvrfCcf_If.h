// Cross-correlation of two real sequences of up to a fixed maximum length, through one
// forward FFT of each, a product with the conjugate and one inverse FFT.
#pragma once

class CtvrfFFT_If;

class CtvrfCcf_If
{
public:
    // Table entries 35 and 36 (the same at every processor level).
    static int create (CtvrfCcf_If** handle, int maxLength, int normalise);
    static int destroy (CtvrfCcf_If** handle);

    virtual ~CtvrfCcf_If();

    // lengths = { length of x, length of y }, each from 1 to the maximum length; out takes
    // length(x) + length(y) - 1 values: the min - 1 negative lags, then lags 0 to
    // max(length) - 1. out may be null. Lengths out of range leave everything untouched.
    void compute (float* out, const float* x, const float* y, const int* lengths);
    // As compute, with every value the transform length times larger (not normalised). The
    // factor is a power of two, so these are exactly compute's values times it. xIsLastY
    // says that x holds the same values as the y of the call just before on this object
    // (same length): its transform is then taken from that call.
    void computeTimesTransformLength (float* out, const float* x, const float* y, const int* lengths,
                                      bool xIsLastY = false);

    int getTransformLength() const noexcept { return transformLength; }

private:
    CtvrfCcf_If (int maxLength, int transformLength, int normalise);
    int init();
    void correlate (float* out, const float* x, const float* y, const int* lengths, bool scaled, bool xIsLastY);

    int transformLength;
    int maxLength;
    float* bufferX = nullptr;
    float* bufferY = nullptr;
    CtvrfFFT_If* fft = nullptr;
    int normalise;
    float* lastY = nullptr;  // the transform of the last y
    int lastYLength = 0;     // its length; 0 when there is none
};
