# The two commands of the README. Both install what is missing first.
.PHONY: run test deps

run: deps
	scripts/run-demo.sh

test:
	scripts/test-all.sh

deps:
	scripts/deps.sh
