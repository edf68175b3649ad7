#pragma once

namespace loopline {

/// Keeps the frame within its time by drawing the 3D view at a share of the view's pixels and
/// multisampling it only while there is time to spare; the screens keep their full resolution.
/// Frames still too slow at the lowest scale renew the sun's shadows every other frame.
/// It follows the frames' wall time, smoothed, and moves in small steps at most twice a second
/// with a band between lowering and raising, so a view never pumps from frame to frame.
class RenderScale {
  public:
    /// The frame time it keeps: 30 frames a second, with a tenth of it to spare.
    static constexpr double kTargetSeconds = 1.0 / 30.0;
    static constexpr double kKeptShare = 0.9;
    static constexpr float kLowest = 0.5f;
    static constexpr float kHighest = 1.0f;

    /// The wall time from the last frame to this one.
    void NoteFrame(double seconds);
    /// The share of the view's pixels in each direction, kLowest to kHighest.
    float scale() const { return scale_; }
    /// Whether the view is drawn multisampled.
    bool multisampled() const { return multisampled_; }
    /// Whether the shadows are drawn anew in every frame.
    bool shadows_every_frame() const { return shadows_every_frame_; }
    double smoothed_seconds() const { return smoothed_; }

  private:
    void Adjust();

    double smoothed_ = kTargetSeconds * 0.5;  ///< frame time, averaged over the last frames
    double since_adjust_ = 0.0;               ///< wall seconds since the last step
    float scale_ = kHighest;
    bool multisampled_ = true;
    bool shadows_every_frame_ = true;
};

}  // namespace loopline
