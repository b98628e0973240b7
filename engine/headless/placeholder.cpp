// Filled in by the headless runner.
