// The order of these imports is the order the page starts in: the prototype is sealed
// before React's modules are evaluated, then the application boots.
import "./sealPrototype";
import "./boot";
import "./testHooks";
