// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// node validate.js BOM...: fails unless each CycloneDX 1.6 JSON document
// passes the CycloneDX library's strict validator, and each licence
// expression in it names only ids of SPDX's list (the schema checks a lone
// id, not an expression's). NODE_PATH names the node_modules that npm ci
// made from package-lock.json. NYILVANTARTAS_TEST_BOM, where set, names the
// one document to check instead (the zip's, in windows/check-zip.sh).
'use strict'
const fs = require('fs')
const CDX = require('@cyclonedx/cyclonedx-library')

function badIds (node, found) {
  if (Array.isArray(node)) node.forEach(n => badIds(n, found))
  else if (node && typeof node === 'object') {
    if (typeof node.expression === 'string') {
      for (const word of node.expression.split(/[\s()]+/)) {
        if (word && !['AND', 'OR', 'WITH'].includes(word) && !CDX.SPDX.isSupportedSpdxId(word) &&
            !word.startsWith('LicenseRef-')) found.push(word)
      }
    }
    Object.values(node).forEach(n => badIds(n, found))
  }
  return found
}

async function main (files) {
  const validator = new CDX.Validation.JsonStrictValidator('1.6')
  let failed = false
  for (const file of files) {
    const text = fs.readFileSync(file, 'utf8')
    const errors = await validator.validate(text)
    const unknown = badIds(JSON.parse(text), [])
    if (errors) console.log(`${file}: not valid CycloneDX 1.6: ${JSON.stringify(errors)}`)
    if (unknown.length) console.log(`${file}: not SPDX licence ids: ${unknown.join(' ')}`)
    if (errors || unknown.length) failed = true
    else console.log(`${file}: valid CycloneDX 1.6`)
  }
  return failed || !files.length ? 1 : 0
}

main(process.env.NYILVANTARTAS_TEST_BOM ? [process.env.NYILVANTARTAS_TEST_BOM] : process.argv.slice(2)).then(code => { process.exitCode = code },
  error => { console.error(error); process.exitCode = 2 })
