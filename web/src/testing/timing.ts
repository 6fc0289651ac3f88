// How long a test waits for something that will happen (a lazy screen's chunk, a store update)
// before it calls it a failure. Generous on purpose: a loaded machine transforms and imports
// chunks far slower than a quiet one, and waiting longer never hides a real fault.
export const slowMachineMs = 20_000;
