import { configure } from "@testing-library/react";

// findBy and waitFor wait for their condition; the limit only ends a wait that would hang
// (a busy machine can take many seconds to load a page's chunk or draw it).
configure({ asyncUtilTimeout: 60_000 });
