// How long one step of a browser test may wait for the page (a load, an element, a poll of what
// it shows). On two busy cores beside other test runs a page load took over 30 s; a step's limit
// stays under the case's own (testTimeout), so a step that hangs fails as itself and says what it
// waited for, rather than as the case running out of time.
export const pageStepMs = 60_000;
export const caseMs = 90_000;
