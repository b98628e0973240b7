// Filled in by the SDL layer.
