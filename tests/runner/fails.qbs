# A failing expectation ends the run with status 1.
expect scene SomethingElse
