// The order of these imports is the order the page starts in: the prototype is sealed
// before React's modules are evaluated, the records of the account the page is for are put in
// place before any store reads them, then the application boots.
import "./sealPrototype";
import "./openAccountRecords";
import "./boot";
import "./testHooks";
