// The Qt implementations of the platform interfaces.
