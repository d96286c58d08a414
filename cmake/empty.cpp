// Placeholder for a subsystem folder that holds no module yet.
