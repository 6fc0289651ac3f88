// The main script's first module, evaluated before any library code: with Object.prototype
// sealed, no script can add a property that every object in the page would inherit.
Object.seal(Object.prototype);
